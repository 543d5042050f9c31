// The pause between history pages, held to what the sleep's clock can count.
#include "history/paging.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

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

} // namespace skinledger
