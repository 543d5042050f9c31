// The GET exchange: one client per site, our own cookie jar and redirect loop on top of libcurl.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/cookie_jar.hpp"
#include "platform/result.hpp"

namespace skinledger {

// Header name and value pairs; names match without regard to case.
using HeaderSet = std::vector<std::pair<std::string, std::string>>;

struct ClientSettings {
    std::chrono::milliseconds exchangeLimit{120000}; // the whole exchange, every redirect included
    std::chrono::milliseconds tlsHandshakeLimit{10000};
    std::chrono::milliseconds retryPause{100};
    // The first wait on a history page answered "too many requests" (HTTP 429); each next one is
    // twice as long. Test builds shorten it.
    std::chrono::milliseconds rateLimitWait{60000};
    std::string caFile; // empty: the system's trusted roots
    // Test builds only: "host:port:address" entries that pin names to addresses, so that a
    // request can never leave the machine.
    std::vector<std::string> resolve;
};

struct CurlHandleDeleter {
    void operator()(void* handle) const;
};

struct CurlListDeleter {
    void operator()(void* list) const;
};

struct HttpClient {
    ClientSettings settings;
    CookieJar jar;
    std::string fixedProxy; // empty: the standard proxy environment variables decide
    std::unique_ptr<void, CurlHandleDeleter> handle;
    std::unique_ptr<void, CurlListDeleter> resolveList; // curl reads it on every request
};

HttpClient makeClient(const ClientSettings& settings);

// What an answer brings back: its body, read whole and decoded, and its HTTP status.
struct Response {
    std::string body;
    int status = 0; // of the final answer, after any redirects
};

// Any answer is a success, whatever its status; response headers never reach the caller. A failed
// exchange (no connection, TLS, the proxy, the time or redirect limit, a body cut or too large)
// says "GET <address>" of the request that failed. Memory running out is no failure of the site's:
// it throws std::bad_alloc, for the stage to stop on.
OrError<Response> get(HttpClient& client, const std::string& url,
                      const HeaderSet* headers = nullptr,
                      std::optional<int> retries = std::nullopt);

} // namespace skinledger
