// The settings: how each kind of value reads, the checks and their messages, and the stops
// as the user sees them.
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

#include "app/settings_reading.hpp"
#include "support/child_process.hpp"
#include "support/error_text.hpp"
#include "support/isolated_run.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

const PointInTime someInstant{1672531200, 0, 0};

TEST(RealSetting, ReadsEveryKindOfValue) {
    struct Case {
        YamlValue value;
        double rate;
    };
    const Case cases[] = {
        {std::monostate{}, 0},
        {std::int64_t{5}, 5},
        {std::int64_t{-1}, -1},
        {2.5, 2.5},
        {true, 1},
        {false, 0},
        {std::string("7.1"), 7.1},
        {std::string("-1"), -1},
        {std::string("1e2"), 100},
        {std::string("+7.1"), 7.1},
        {std::string(".5"), 0.5},
        {std::string("7,1"), 0},
        {std::string("7.1 "), 0},
        {std::string("abc"), 0},
        {std::string(""), 0},
        {std::string("+-1"), 0},
        {std::string("1e400"), 0},
        {someInstant, 0},
        {YamlCollection{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(realSetting(c.value), c.rate) << c.rate;
    EXPECT_TRUE(std::isnan(realSetting(nan)));
}

TEST(IntegerSetting, ReadsEveryKindOfValue) {
    struct Case {
        YamlValue value;
        std::int64_t integer;
    };
    const Case cases[] = {
        {std::monostate{}, 0},
        {std::int64_t{-5}, -5},
        {2.9, 2},
        {-2.9, -2},
        {1e300, int64Max},
        {-1e300, int64Min},
        {nan, 0},
        {true, 1},
        {false, 0},
        // text: trailing zero decimals go, the rest must be a whole integer in some base
        {std::string("3"), 3},
        {std::string("3.00"), 3},
        {std::string("3.0"), 3},
        {std::string("2.9"), 0},
        {std::string("5."), 0},
        {std::string("5.10"), 0},
        {std::string(".00"), 0},
        {std::string("-7"), -7},
        {std::string("+7"), 7},
        {std::string("0x1f"), 31},
        {std::string("0X1F"), 31},
        {std::string("-0x10"), -16},
        {std::string("0b101"), 5},
        {std::string("0o17"), 15},
        {std::string("017"), 15},
        {std::string("0"), 0},
        {std::string("08"), 0},
        {std::string("0x"), 0},
        {std::string("1_000"), 0},
        {std::string("--1"), 0},
        {std::string(" 1"), 0},
        {std::string("9223372036854775807"), int64Max},
        {std::string("-9223372036854775808"), int64Min},
        {std::string("9223372036854775808"), 0},
        {std::string(""), 0},
        {someInstant, 0},
        {YamlCollection{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(integerSetting(c.value), c.integer) << c.integer;
}

TEST(DateSetting, GivesTextOrTheInstant) {
    struct Case {
        YamlValue value;
        std::string text;
    };
    const Case cases[] = {
        {std::monostate{}, ""},
        {std::int64_t{20230101}, "20230101"},
        {std::int64_t{-5}, "-5"},
        {2.0, "2"},
        {0.1, "0.1"},
        {1e21, "1000000000000000000000"},
        {-1.291304347826087e21, "-1291304347826087000000"},
        {nan, "NaN"},
        {true, "true"},
        {false, "false"},
        {std::string("2023-01-01 00:00:00"), "2023-01-01 00:00:00"},
        {YamlCollection{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::get<std::string>(dateSetting(c.value)), c.text) << c.text;
    EXPECT_EQ(std::get<PointInTime>(dateSetting(someInstant)), someInstant);
}

OrStop<Settings> checked(const std::string& yaml) {
    const OrError<SettingValues> file = parseSettingsText(yaml);
    EXPECT_EQ(errorText(file), "") << yaml;
    const SettingValues* values = std::get_if<SettingValues>(&file);
    return checkSettings(values != nullptr ? *values : SettingValues());
}

// The message of the check that failed; empty when every check passed.
std::string failedCheck(const OrStop<Settings>& checked) {
    const Stop* stop = stopOf(checked);
    return stop ? stop->message : "";
}

const std::string validDates = "buffStart: 2023-01-01\n"
                               "buffEnd: 2023-02-01\n"
                               "steamStart: 2022-06-01\n";

// Written as a user would write "on" or "off"; a value of any other kind is off.
TEST(TruthSetting, ReadsEveryKindOfValue) {
    struct Case {
        YamlValue value;
        bool on;
    };
    const Case cases[] = {
        {std::monostate{}, false},
        {true, true},
        {false, false},
        {std::int64_t{1}, true},
        {std::int64_t{-2}, true},
        {std::int64_t{0}, false},
        {0.5, true},
        {0.0, false},
        {std::string("true"), true},
        {std::string("TRUE"), true},
        {std::string("T"), true},
        {std::string("1"), true},
        {std::string("false"), false},
        {std::string("0"), false},
        {std::string("yes"), false},
        {std::string(" true"), false},
        {std::string(""), false},
        {someInstant, false},
        {YamlCollection{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(truthSetting(c.value), c.on) << testing::PrintToString(c.value.index());
}

TEST(CheckSettings, TheSummarySheetIsOffUnlessTurnedOn) {
    struct Case {
        std::string line;
        bool on;
    };
    const Case cases[] = {
        {"", false},
        {"summarySheet: true\n", true},
        {"SummarySheet: True\n", true},
        {"summarysheet: 'true'\n", true},
        {"summarySheet: false\n", false},
        {"summarySheet:\n", false},
        {"summarySheet: [true]\n", false},
    };
    for (const Case& c : cases) {
        const OrStop<Settings> read = checked("exchangeRate: 7\n" + validDates + c.line);
        ASSERT_EQ(failedCheck(read), "") << c.line;
        EXPECT_EQ(std::get<Settings>(read).summarySheet, c.on) << c.line;
    }
}

// The example that users copy to config.txt reads as its comments say, with the summary sheet and
// the history store turned on.
TEST(CheckSettings, TheShippedExampleReadsAsItsCommentsSay) {
    ScopedTimeZone zone(zoneShanghai);
    const OrStop<Settings> read =
        checked(readTextFile(SKINLEDGER_TESTS_DIR "/../config.example.txt"));
    ASSERT_EQ(failedCheck(read), "");
    const Settings& settings = std::get<Settings>(read);
    EXPECT_EQ(settings.exchangeRate, 7.1);
    EXPECT_EQ(settings.interval, 3);
    EXPECT_EQ(settings.httpProxy, ProxySetting(NoProxy{}));
    // Local times here, eight hours east of UTC.
    EXPECT_EQ(settings.buffStart.seconds, 1672502400);  // 2023-01-01 00:00:00
    EXPECT_EQ(settings.buffEnd.seconds, 1704038399);    // 2023-12-31 23:59:59
    EXPECT_EQ(settings.steamStart.seconds, 1654012800); // 2022-06-01 00:00:00
    EXPECT_TRUE(settings.summarySheet);
    EXPECT_TRUE(settings.historyCache);
}
TEST(CheckSettings, StopsAtTheFirstFailedCheckWithItsMessage) {
    ScopedTimeZone zone(zoneShanghai);
    struct Case {
        std::string yaml;
        std::string message; // empty: every check passes
    };
    const Case cases[] = {
        {"", "卡价: 0.000000 不能小于等于0"},
        {"exchangeRate: 0\n" + validDates, "卡价: 0.000000 不能小于等于0"},
        {"exchangeRate: -1\n" + validDates, "卡价: -1.000000 不能小于等于0"},
        {"exchangeRate: 7,1\n" + validDates, "卡价: 0.000000 不能小于等于0"},
        {"exchangeRate: 0.0000001\n" + validDates, ""},
        {"exchangeRate: .nan\n" + validDates, ""},
        {"ExchangeRate: '7.1'\n" + validDates, ""},
        {"exchangeRate: 7\n", "buff交易记录的开始时间:  时间解析出错，请检查相关配置"},
        {"exchangeRate: 7\nbuffStart: 2023-13-01\nbuffEnd: x\nsteamStart: y\n",
         "buff交易记录的开始时间: 2023-13-01 时间解析出错，请检查相关配置"},
        {"exchangeRate: 7\nbuffStart: 0\n",
         "buff交易记录的开始时间: 0 时间解析出错，请检查相关配置"},
        {"exchangeRate: 7\nbuffStart: 2023-01-01\nbuffEnd: [2023]\n",
         "buff交易记录的截止时间:  时间解析出错，请检查相关配置"},
        // midnight UTC is 08:00 here: one second earlier in local time is before it
        {"exchangeRate: 7\nbuffStart: 2023-01-01 00:00:00\nbuffEnd: '2023-01-01 07:59:59'\n",
         "buff交易记录的截止时间: 2023-01-01 07-59-59 小于开始时间: 2023-01-01 00-00-00 "
         "请先修正此问题"},
        {"exchangeRate: 7\nbuffStart: 2023-01-01 00:00:00\nbuffEnd: '2023-01-01 08:00:00'\n",
         "steam交易记录的开如时间:  时间解析出错，请检查相关配置"},
        {"exchangeRate: 7\nbuffStart: 2023-01-01\nbuffEnd: 2023-01-01\nsteamStart: 2023/02/30\n",
         "steam交易记录的开如时间: 2023/02/30 时间解析出错，请检查相关配置"},
        // the Steam start is compared with nothing
        {"exchangeRate: 7\nbuffStart: 2023-01-01\nbuffEnd: 2023-01-01\nsteamStart: 9999-01-01\n",
         ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failedCheck(checked(c.yaml)), c.message) << c.yaml;
}

TEST(CheckSettings, KeepsEachTimeInTheOffsetItWasReadWith) {
    ScopedTimeZone zone(zoneShanghai);
    struct Case {
        std::string value;
        std::string iso;
    };
    const Case cases[] = {
        {"2023-01-01 00:00:00", "2023-01-01T00:00:00Z"},
        {"'2023-01-01 00:00:00'", "2023-01-01T00:00:00+08:00"},
        {"2023-01-01 00:00", "2023-01-01T00:00:00+08:00"},
        {"2023/01/01 00:00:00", "2023-01-01T00:00:00+08:00"},
        {"2023-01-01T00:00:00+09:00", "2023-01-01T00:00:00+09:00"},
        {"20230101", "2023-01-01T00:00:00+08:00"},
        {"1672531200", "2023-01-01T08:00:00+08:00"},
    };
    for (const Case& c : cases) {
        const std::string yaml = "exchangeRate: 6.5\ninterval: '3.00'\nhttpProxy: 0x1F\n"
                                 "buffStart: " +
                                 c.value +
                                 "\nbuffEnd: 9999-12-31\n"
                                 "steamStart: " +
                                 c.value + "\n";
        const OrStop<Settings> read = checked(yaml);
        ASSERT_EQ(failedCheck(read), "") << yaml;
        const Settings& settings = std::get<Settings>(read);
        EXPECT_EQ(formatIsoTime(settings.buffStart), c.iso) << c.value;
        EXPECT_EQ(formatIsoTime(settings.steamStart), c.iso) << c.value;
        EXPECT_EQ(settings.exchangeRate, 6.5);
        EXPECT_EQ(settings.interval, 3);
        EXPECT_EQ(settings.httpProxy, ProxySetting(LocalProxy{31}));
    }
}

TEST(ProxySetting, ReadsThePortTheSystemOrNone) {
    struct Case {
        std::int64_t httpProxy;
        ProxySetting meaning;
    };
    const Case cases[] = {
        {1, LocalProxy{1}},
        {1080, LocalProxy{1080}},
        {70000, LocalProxy{70000}},
        {int64Max, LocalProxy{int64Max}},
        {0, NoProxy{}},
        {-1, SystemProxy{}},
        {-2, NoProxy{}},
        {int64Min, NoProxy{}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proxySetting(c.httpProxy), c.meaning) << c.httpProxy;
}

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)\n";

std::string afterBanner(const std::string& out) {
    return out.substr(out.find('\n') + 1);
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ReadSettings, EndsWithStatusOneAndNoPromptWhenNoFileIsFound) {
    IsolatedRun isolated(SKINLEDGER_EXE);
    std::filesystem::create_directory(isolated.dir.file("config.txt.json"));
    // Standard input stays open: a run that waited for a line would never end.
    isolated.options.closeInput = false;
    const ChildResult result = isolated.run();
    const std::string directory = std::filesystem::canonical(isolated.dir.path).string();
    const std::string error = "Config File \"config.txt\" Not Found in \"[" + directory + "]\"";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.starts_with("skinledger ")) << result.out;
    EXPECT_EQ(afterBanner(result.out), "解析配置文件出错: " + error + "\n");
    const std::string log = readTextFile(isolated.runLog);
    EXPECT_EQ(occurrences(log, "\n"), 1) << log;
    EXPECT_TRUE(log.starts_with("{\"level\":\"error\",\"error\":\"Config File \\\"config.txt\\\""))
        << log;
    EXPECT_TRUE(log.ends_with(",\"message\":\"read config.txt error\"}\n")) << log;
}

// Saved by the Explorer as config.txt.txt: the file is named on a line of its own, runLog keeps the
// failure alone, and the status stays 1.
TEST(ReadSettings, NamesAFileSavedUnderANearNameAndStillEndsWithStatusOne) {
    IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
    writeTextFile(isolated.dir.file("config.txt.txt"), "exchangeRate: 7\n");
    isolated.options.closeInput = false;
    const ChildResult result = isolated.run();
    const std::string directory = std::filesystem::canonical(isolated.dir.path).string();
    const std::string error = "Config File \"config.txt\" Not Found in \"[" + directory + "]\"";
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(afterBanner(result.out),
              "解析配置文件出错: " + error +
                  "\n找到了文件\"config.txt.txt\"，请把它改名为\"config.txt\"(Windows默认隐藏"
                  "文件扩展名，资源管理器里看不到文件名末尾的.txt)\n");
    const std::string log = readTextFile(isolated.runLog);
    EXPECT_EQ(occurrences(log, "\n"), 1) << log;
    EXPECT_EQ(log.find("config.txt.txt"), std::string::npos) << log;
}

TEST(ReadSettings, EndsWithStatusOneWhenTheFileIsNoValidText) {
    IsolatedRun isolated(SKINLEDGER_EXE);
    writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 7\n# \xD6\xD0\xCE\xC4\n");
    isolated.options.input = "\n";
    const ChildResult result = isolated.run();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(afterBanner(result.out),
              "解析配置文件出错: While parsing config: line 2: invalid UTF-8 byte 0xD6\n");
    EXPECT_EQ(occurrences(readTextFile(isolated.runLog), "read config.txt error"), 1);
}

TEST(ReadSettings, AFailedCheckEndsThroughThePromptAndLogsNothing) {
    IsolatedRun isolated(SKINLEDGER_EXE);
    writeTextFile(isolated.dir.file("config.txt.yml"), "\xEF\xBB\xBF"
                                                       "exchangeRate: -1\n");
    isolated.options.input = "\n";
    const ChildResult result = isolated.run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(afterBanner(result.out), "卡价: -1.000000 不能小于等于0\n" + prompt);
    EXPECT_EQ(readTextFile(isolated.runLog), "");
}

TEST(ReadSettings, TheRunGoesOnWhenEverySettingPasses) {
    IsolatedRun isolated(SKINLEDGER_TESTABLE_EXE);
    writeTextFile(isolated.dir.file("config.txt"), "exchangeRate: 7\n" + validDates);
    isolated.options.input = "\n";
    const ChildResult result = isolated.run();
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.find("卡价"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("时间解析出错"), std::string::npos) << result.out;
    EXPECT_TRUE(result.out.ends_with(prompt)) << result.out;
    EXPECT_EQ(readTextFile(isolated.runLog).find("config.txt"), std::string::npos);
}

} // namespace

} // namespace skinledger
