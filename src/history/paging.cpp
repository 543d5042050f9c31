// The pause between history pages, held to what the sleep's clock can count, and the waits on a
// rate limit: Steam answers a burst of market history requests with HTTP 429 and refuses the
// market for minutes, so asking again at once would only prolong the refusal.
#include "history/paging.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "common/console.hpp"
#include "common/text/format_text.hpp"

namespace skinledger {

namespace {

// A century: beyond it the sleep's own clock arithmetic would overflow.
constexpr std::int64_t longestPauseSeconds = 100LL * 366 * 24 * 3600;
constexpr int rateLimited = 429; // Too Many Requests
constexpr int rateLimitWaits = 4;
constexpr int firstWaitSeconds = 60;

bool isRateLimit(const OrError<Response>& answer) {
    const Response* response = std::get_if<Response>(&answer);
    return response != nullptr && response->status == rateLimited;
}

} // namespace

void pauseBetweenPages(std::int64_t intervalSeconds) {
    if (intervalSeconds > 0)
        std::this_thread::sleep_for(
            std::chrono::seconds(std::min(intervalSeconds, longestPauseSeconds)));
}

OrError<Response> getHistoryPage(HttpClient& client, const std::string& url, const char* site,
                                 std::optional<int> retries) {
    OrError<Response> answer = get(client, url, nullptr, retries);
    for (int wait = 0; wait < rateLimitWaits && isRateLimit(answer); ++wait) {
        printLine(formatText("%s请求过于频繁(HTTP 429)，等待%d秒后重试(第%d次，最多%d次)", site,
                             firstWaitSeconds << wait, wait + 1, rateLimitWaits));
        std::this_thread::sleep_for(client.settings.rateLimitWait * (1 << wait));
        answer = get(client, url, nullptr, retries);
    }
    return answer;
}

} // namespace skinledger
