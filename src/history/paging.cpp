// The pause between history pages, the only throttle toward the sites, message formatting and the
// stop of a failed Steam request.
#include "history/paging.hpp"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "common/masked_key.hpp"

namespace skinledger {

namespace {

// A century: beyond it the sleep's own clock arithmetic would overflow.
constexpr std::int64_t longestPauseSeconds = 100LL * 366 * 24 * 3600;

} // namespace

void pauseBetweenPages(std::int64_t intervalSeconds) {
    if (intervalSeconds > 0)
        std::this_thread::sleep_for(
            std::chrono::seconds(std::min(intervalSeconds, longestPauseSeconds)));
}

std::string formatText(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list measuring;
    va_copy(measuring, args);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

Stop failedSteamRequest(std::string_view eventMessage, const std::string& errorText) {
    const std::string shown = maskSecrets(errorText);
    return Stop{
        formatText("steam记录获取异常，请稍后重试或更换快速稳定的代理 错误代码:%s", shown.c_str()),
        true, Event{LogLevel::error, {{"error", shown}}, std::string(eventMessage)}};
}

} // namespace skinledger
