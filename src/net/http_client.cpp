// The GET exchange on libcurl. curl's own cookie engine and redirect following stay off: the jar
// must keep insertion order among equal paths and take file cookies as the site's root page would,
// which curl's engine does not, so every hop is one plain request of ours.
#include "net/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <new>
#include <thread>

#include "common/text/ascii.hpp"
#include "net/curl_memory.hpp"
#include "net/environment_proxy.hpp"
#include "net/proxy_list.hpp"
#include "net/url_parts.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int maxRequestsPerExchange = 10;
// A body is held whole in memory, after decoding: a larger one (a compressed bomb, an endless page)
// fails the exchange instead of exhausting the memory.
constexpr std::size_t largestBody = 64 * 1024 * 1024;
const char* const defaultUserAgent = "skinledger/" SKINLEDGER_VERSION;

CURL* curlOf(HttpClient& client) {
    return static_cast<CURL*>(client.handle.get());
}

struct CurlSlist {
    curl_slist* list = nullptr;
    CurlSlist() = default;
    CurlSlist(const CurlSlist&) = delete;
    CurlSlist& operator=(const CurlSlist&) = delete;
    ~CurlSlist() { curl_slist_free_all(list); }
    // A line curl could not copy would be a header left out, a cookie the site never sees.
    void add(const std::string& line) {
        curl_slist* longer = curl_slist_append(list, line.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        list = longer;
    }
};

// What one request hop brought back.
struct HopResult {
    void* curl = nullptr; // the handle, asked for the body's announced length
    std::string body;
    std::vector<std::string> setCookies;
    std::string error; // empty when a response arrived whole
    bool tooLarge = false;
    long status = 0;
    std::string redirectUrl;
    std::exception_ptr failure; // thrown by a callback of ours, thrown again once curl returns
};

// An exception may not pass through curl: it is kept, and refusing the data ends the transfer.
template <class Step> size_t kept(void* userData, Step&& step) noexcept {
    auto& hop = *static_cast<HopResult*>(userData);
    try {
        return step(hop);
    } catch (...) {
        hop.failure = std::current_exception();
        return 0;
    }
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && toLowerAscii(text.substr(0, prefix.size())) == prefix;
}

// Keeps the Set-Cookie lines of the last response of a hop (a 1xx or proxy answer comes first).
size_t collectHeader(char* data, size_t size, size_t count, void* userData) {
    return kept(userData, [&](HopResult& hop) {
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/"))
            hop.setCookies.clear();
        else if (startsWithNoCase(line, "set-cookie:"))
            hop.setCookies.emplace_back(trimBlanks(line.substr(11)));
        return size * count;
    });
}

// Refusing the data (returning less than given) ends the transfer with a write error.
size_t collectBody(char* data, size_t size, size_t count, void* userData) {
    return kept(userData, [&](HopResult& hop) -> size_t {
        const size_t length = size * count;
        if (length > largestBody - hop.body.size()) {
            hop.tooLarge = true;
            return 0;
        }
        // A body of page size that announces its length gets its room at once rather than by
        // doubling, each doubling copying what came before; a length announced is not trusted
        // beyond.
        constexpr curl_off_t pageSize = 1 << 20;
        curl_off_t announced = 0;
        if (hop.body.empty() &&
            curl_easy_getinfo(static_cast<CURL*>(hop.curl), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                              &announced) == CURLE_OK &&
            announced > 0)
            hop.body.reserve(static_cast<std::size_t>(std::min(announced, pageSize)));
        hop.body.append(data, length);
        return length;
    });
}

bool sameName(std::string_view a, std::string_view b) {
    return toLowerAscii(a) == toLowerAscii(b);
}

bool hasHeader(const HeaderSet& headers, std::string_view name) {
    for (const auto& [present, value] : headers)
        if (sameName(present, name))
            return true;
    return false;
}

// The defaults, each replaced by a same-named entry of the header set, then the rest of the set.
HeaderSet requestHeaders(const HeaderSet* headerSet) {
    HeaderSet result{{"User-Agent", defaultUserAgent}};
    if (headerSet == nullptr)
        return result;
    for (const auto& entry : *headerSet) {
        bool replaced = false;
        for (auto& present : result)
            if (sameName(present.first, entry.first)) {
                present.second = entry.second;
                replaced = true;
            }
        if (!replaced)
            result.push_back(entry);
    }
    return result;
}

void buildHeaderLines(CurlSlist& lines, const HeaderSet& headers, const std::string& cookies) {
    for (const auto& [name, value] : headers)
        // curl sends "Name;" as a header with an empty value; "Name:" would remove the header.
        lines.add(value.empty() ? name + ";" : name + ": " + value);
    // Without a value this removes curl's automatic "Accept: */*".
    if (!hasHeader(headers, "accept"))
        lines.add("Accept:");
    if (!cookies.empty())
        lines.add("Cookie: " + cookies);
}

std::string reasonOf(CURLcode code, const char* detail) {
    return detail[0] != '\0' ? std::string(detail) : std::string(curl_easy_strerror(code));
}

// Why a transfer failed. When curl was refused memory, our own memory and not the site is at fault:
// the stage ends as memory running out. Without a refused allocation, curl's memory code means a
// part of the answer larger than it takes: the site's doing.
std::string transferFailure(CURLcode code, bool tooLarge, const char* detail) {
    if (code == CURLE_OUT_OF_MEMORY && curlRanOutOfMemory())
        throw std::bad_alloc();
    if (code == CURLE_OUT_OF_MEMORY)
        return "a part of the answer larger than curl takes (a header line over 100 KiB)";
    return tooLarge ? "answer too large, more than 64 MiB" : reasonOf(code, detail);
}

std::string proxyFor(const HttpClient& client, const std::string& url) {
    return client.fixedProxy.empty() ? environmentProxy(url) : client.fixedProxy;
}

// curl copies the address and the proxy, and fails only for want of memory: a copy refused would
// leave the hop going to the address and through the proxy of the one before.
CURLcode setAddress(CURL* curl, const std::string& url, const std::string& proxy) {
    const CURLcode code = curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    if (code != CURLE_OK)
        return code;
    // An empty text switches curl's own reading of the proxy variables off; we read them above.
    return curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
}

std::chrono::milliseconds timeLeft(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
}

const char* const timeLimitReached = "time limit of the exchange reached";

HopResult requestOnce(HttpClient& client, const std::string& url, const HeaderSet& headers,
                      Clock::time_point deadline) {
    CURL* curl = curlOf(client);
    HopResult hop{.curl = curl};
    CurlSlist lines;
    buildHeaderLines(lines, headers, cookieHeader(client.jar, url, platform::now().seconds));
    // What the jar took counts against the exchange's time like the transfer.
    const std::chrono::milliseconds remaining = timeLeft(deadline);
    if (remaining.count() <= 0) {
        hop.error = timeLimitReached;
        return hop;
    }
    std::string proxy = proxyFor(client, url);
    char detail[CURL_ERROR_SIZE] = {};
    const auto connectLimit = std::min(remaining, client.settings.tlsHandshakeLimit);

    if (const CURLcode set = setAddress(curl, url, proxy); set != CURLE_OK)
        throw std::bad_alloc();
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines.list);
    // curl would still read NO_PROXY itself, and so let it exempt hosts from a fixed proxy too.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    // curl's own default for a proxy without a port is 1080; the scheme's usual port is meant.
    curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(defaultProxyPort(proxy)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop);

    (void)curlRanOutOfMemory();
    CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    if (hop.failure)
        std::rethrow_exception(hop.failure);
    if (code != CURLE_OK) {
        hop.error = transferFailure(code, hop.tooLarge, detail);
        return hop;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &hop.status);
    char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    if (location != nullptr)
        hop.redirectUrl = location;
    return hop;
}

bool isRedirect(const HopResult& hop) {
    const long s = hop.status;
    return (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) && !hop.redirectUrl.empty();
}

Error failure(const std::string& url, std::string reason) {
    return Error{.context = "GET " + url, .reason = std::move(reason)};
}

// A hop's cookies into the jar, as long as the exchange's time lasts: thousands of them are work
// that counts against the limit like the transfer.
bool storeCookies(HttpClient& client, const std::string& url, const HopResult& hop,
                  Clock::time_point deadline) {
    constexpr std::size_t betweenLooks = 1024;
    const std::int64_t now = platform::now().seconds;
    for (std::size_t index = 0; index < hop.setCookies.size(); ++index) {
        if (index % betweenLooks == betweenLooks - 1 && Clock::now() >= deadline)
            return false;
        putSetCookie(client.jar, url, hop.setCookies[index], now);
    }
    return Clock::now() < deadline;
}

// One exchange: the first request and the redirects it leads to, all within one time limit.
OrError<Response> exchange(HttpClient& client, const std::string& firstUrl,
                           const HeaderSet& headers) {
    const auto deadline = Clock::now() + client.settings.exchangeLimit;
    std::string url = firstUrl;
    for (int request = 1;; ++request) {
        HopResult hop = requestOnce(client, url, headers, deadline);
        if (!hop.error.empty())
            return failure(url, std::move(hop.error));
        if (!storeCookies(client, url, hop, deadline))
            return failure(url, timeLimitReached);
        if (!isRedirect(hop))
            return Response{.body = std::move(hop.body), .status = static_cast<int>(hop.status)};
        if (request == maxRequestsPerExchange)
            return failure(url, "stopped after 10 requests, the last answer a redirect");
        url = hop.redirectUrl;
    }
}

// HTTP/2 where the server selects it. A libcurl without HTTP/2 (Windows' Schannel build offers no
// ALPN) refuses the option: HTTP/1.1 on kept-alive connections then serves as well.
void preferHttp2(CURL* curl) {
    if (curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS)) !=
        CURLE_OK)
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
}

void setFixedOptions(CURL* curl, const ClientSettings& settings, curl_slist* resolve) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    preferHttp2(curl);
    // Requests gzip and decodes it; a request naming its own Accept-Encoding sends that instead.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 100L);
    curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, 90L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Offline revocation lists and filtered networks are common among our users: a revocation
    // server that cannot be reached must not fail every request.
    if (platform::tlsChecksRevocation())
        curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS,
                         static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    if (!settings.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    if (resolve != nullptr)
        curl_easy_setopt(curl, CURLOPT_RESOLVE, resolve);
}

} // namespace

void CurlHandleDeleter::operator()(void* handle) const {
    curl_easy_cleanup(static_cast<CURL*>(handle));
}

void CurlListDeleter::operator()(void* list) const {
    curl_slist_free_all(static_cast<curl_slist*>(list));
}

HttpClient makeClient(const ClientSettings& settings) {
    prepareCurl();
    HttpClient client{settings, {}, {}, {}, {}};
    client.handle.reset(curl_easy_init());
    curl_slist* resolve = nullptr;
    for (const auto& entry : settings.resolve)
        resolve = curl_slist_append(resolve, entry.c_str());
    client.resolveList.reset(resolve);
    setFixedOptions(curlOf(client), settings, resolve);
    return client;
}

OrError<Response> get(HttpClient& client, const std::string& url, const HeaderSet* headers,
                      std::optional<int> retries) {
    // curl makes a handle unless memory runs out.
    if (!client.handle)
        throw std::bad_alloc();
    const HeaderSet requestSet = requestHeaders(headers);
    const int attempts = 1 + std::max(0, retries.value_or(0));
    for (int attempt = 1;; ++attempt) {
        OrError<Response> answer = exchange(client, url, requestSet);
        if (!errorOf(answer) || attempt >= attempts)
            return answer;
        std::this_thread::sleep_for(client.settings.retryPause);
    }
}

} // namespace skinledger
