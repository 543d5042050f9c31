// Reading the six settings from the file's values, checking them, and the stop when the file or a
// setting is unusable.
#include "app/settings_reading.hpp"

#include <charconv>
#include <cmath>

#include "common/event_log.hpp"
#include "common/numbers/number_format.hpp"
#include "common/numbers/saturated_integer.hpp"
#include "common/out_of_memory.hpp"
#include "common/text/ascii.hpp"
#include "common/text/format_text.hpp"
#include "common/time/parse_local_time.hpp"

namespace skinledger {

namespace {

template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
// Clang 14 does not deduce an aggregate's template arguments on its own.
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

// The number that the whole text spells, such as "7.1", "-1" or "1e2"; 0 for any other text.
double realFromText(std::string_view text) {
    const bool plus = text.starts_with('+');
    if (plus)
        text.remove_prefix(1);
    if (text.empty() || (plus && text.starts_with('-')))
        return 0;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// "5.00" reads as 5; "5." and "5.10" keep their point and are no whole integers.
std::string_view withoutZeroDecimals(std::string_view text) {
    const std::size_t point = text.rfind('.');
    if (point == std::string_view::npos || point + 1 == text.size())
        return text;
    if (text.find_first_not_of('0', point + 1) != std::string_view::npos)
        return text;
    return text.substr(0, point);
}

// The base a prefix names ("0x", "0b", "0o", or a leading "0" for octal), with the prefix taken.
int takeBase(std::string_view& digits) {
    if (digits.size() < 2 || digits[0] != '0')
        return 10;
    const char letter = static_cast<char>(digits[1] | 0x20);
    const int base = letter == 'x' ? 16 : letter == 'b' ? 2 : letter == 'o' ? 8 : 0;
    digits.remove_prefix(base == 0 ? 1 : 2);
    return base == 0 ? 8 : base;
}

// A whole, optionally signed integer in one of the bases; 0 for any other text.
std::int64_t integerFromText(std::string_view text) {
    text = withoutZeroDecimals(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    const int base = takeBase(text);
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return 0;
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    if (magnitude > limit || (!negative && magnitude == limit))
        return 0;
    return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
}

std::string textOfReal(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    return shortestPlain(value);
}

std::string sixDecimals(double value) {
    return formatText("%f", value);
}

// The value written for a setting, or the missing value when the file does not name it.
const YamlValue& settingValue(const SettingValues& values, const std::string& lowerCaseKey) {
    static const YamlValue missing;
    auto found = values.find(lowerCaseKey);
    return found == values.end() ? missing : found->second;
}

// The date setting as a point in time, or the stop naming its text when that is no date.
OrStop<PointInTime> readDate(const SettingValues& values, const std::string& key,
                             const char* label) {
    const auto setting = dateSetting(settingValue(values, key));
    if (const auto* instant = std::get_if<PointInTime>(&setting))
        return *instant;
    const std::string& text = std::get<std::string>(setting);
    if (const std::optional<PointInTime> time = parseLocalTime(text))
        return *time;
    return Stop{.message = std::string(label) + ": " + text + " 时间解析出错，请检查相关配置"};
}

// A file saved under a near name is named on a line of its own after the failure.
Stop unreadableFile(const Error& failure, const std::optional<std::string>& renameAdvice) {
    const std::string error = describe(failure);
    std::string message = "解析配置文件出错: " + error;
    if (renameAdvice)
        message += "\n" + *renameAdvice;
    return Stop{
        .message = message,
        .event = Event{LogLevel::error, {{"error", error}}, "read config.txt error"},
        .prompts = false,
    };
}

} // namespace

double realSetting(const YamlValue& value) {
    return std::visit(Overloaded{
                          [](std::int64_t integer) { return static_cast<double>(integer); },
                          [](double real) { return real; },
                          [](bool truth) { return truth ? 1.0 : 0.0; },
                          [](const std::string& text) { return realFromText(text); },
                          [](const auto&) { return 0.0; },
                      },
                      value);
}

std::int64_t integerSetting(const YamlValue& value) {
    return std::visit(Overloaded{
                          [](std::int64_t integer) { return integer; },
                          [](double real) { return saturatedInteger(real); },
                          [](bool truth) { return std::int64_t{truth}; },
                          [](const std::string& text) { return integerFromText(text); },
                          [](const auto&) { return std::int64_t{0}; },
                      },
                      value);
}

std::variant<std::string, PointInTime> dateSetting(const YamlValue& value) {
    using Result = std::variant<std::string, PointInTime>;
    return std::visit(Overloaded{
                          [](std::int64_t integer) -> Result { return std::to_string(integer); },
                          [](double real) -> Result { return textOfReal(real); },
                          [](bool truth) -> Result { return truth ? "true" : "false"; },
                          [](const std::string& text) -> Result { return text; },
                          [](const PointInTime& instant) -> Result { return instant; },
                          [](const auto&) -> Result { return std::string(); },
                      },
                      value);
}

bool truthSetting(const YamlValue& value) {
    return std::visit(Overloaded{
                          [](std::int64_t integer) { return integer != 0; },
                          [](double real) { return real != 0; },
                          [](bool truth) { return truth; },
                          [](const std::string& text) {
                              const std::string lower = toLowerAscii(text);
                              return lower == "1" || lower == "t" || lower == "true";
                          },
                          [](const auto&) { return false; },
                      },
                      value);
}

ProxySetting proxySetting(std::int64_t httpProxy) {
    if (httpProxy > 0)
        return LocalProxy{httpProxy};
    if (httpProxy == -1)
        return SystemProxy{};
    return NoProxy{};
}

OrStop<Settings> checkSettings(const SettingValues& values) {
    Settings settings{
        .exchangeRate = realSetting(settingValue(values, "exchangerate")),
        .interval = integerSetting(settingValue(values, "interval")),
        .httpProxy = proxySetting(integerSetting(settingValue(values, "httpproxy"))),
    };
    // Written as "!(rate > 0)" a rate that is not a number would stop the run; it passes.
    if (settings.exchangeRate <= 0)
        return Stop{.message = "卡价: " + sixDecimals(settings.exchangeRate) + " 不能小于等于0"};
    const OrStop<PointInTime> buffStart = readDate(values, "buffstart", "buff交易记录的开始时间");
    if (const Stop* stop = stopOf(buffStart))
        return *stop;
    const OrStop<PointInTime> buffEnd = readDate(values, "buffend", "buff交易记录的截止时间");
    if (const Stop* stop = stopOf(buffEnd))
        return *stop;
    settings.buffStart = std::get<PointInTime>(buffStart);
    settings.buffEnd = std::get<PointInTime>(buffEnd);
    if (settings.buffEnd < settings.buffStart)
        return Stop{.message = "buff交易记录的截止时间: " + formatDateTime(settings.buffEnd, '-') +
                               " 小于开始时间: " + formatDateTime(settings.buffStart, '-') +
                               " 请先修正此问题"};
    const OrStop<PointInTime> steamStart =
        readDate(values, "steamstart", "steam交易记录的开如时间");
    if (const Stop* stop = stopOf(steamStart))
        return *stop;
    settings.steamStart = std::get<PointInTime>(steamStart);
    settings.summarySheet = truthSetting(settingValue(values, "summarysheet"));
    settings.historyCache = truthSetting(settingValue(values, "historycache"));
    return settings;
}

OrStop<Settings> readSettings(const std::string& workingDirectory) {
    return stopIfMemoryRunsOut([&]() -> OrStop<Settings> {
        const OrError<SettingValues> file = loadSettingsFile(workingDirectory);
        if (const Error* failed = errorOf(file))
            return unreadableFile(*failed, settingsRenameAdvice(workingDirectory));
        return checkSettings(std::get<SettingValues>(file));
    });
}

} // namespace skinledger
