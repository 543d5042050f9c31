// The pause between history pages, the only throttle toward the sites, and the waits a site asks
// for when it is asked too often.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/http_client.hpp"

namespace skinledger {

// Pauses for the given number of seconds; nothing for zero or less.
void pauseBetweenPages(std::int64_t intervalSeconds);

// A history page asked for, a rate limit waited out: an answer of HTTP 429 is asked for again
// after 60, 120, 240 and 480 seconds (the client's first wait, doubled each time), each wait
// announced with its length and the site's name ("buff", "steam"); the answer after the fourth
// wait is the answer, whatever its status. Any other answer, or a failure, is returned as it is.
OrError<Response> getHistoryPage(HttpClient& client, const std::string& url, const char* site,
                                 std::optional<int> retries = std::nullopt);

} // namespace skinledger
