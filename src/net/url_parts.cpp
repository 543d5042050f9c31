// Splits absolute addresses into scheme, host, port and path with libcurl's URL parser, the same
// that reads the address when the request goes out.
#include "net/url_parts.hpp"

#include <algorithm>
#include <charconv>
#include <curl/curl.h>
#include <memory>

#include "common/text/ascii.hpp"

namespace skinledger {

bool isIpAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos)
        return true;
    return !host.empty() && std::all_of(host.begin(), host.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};

std::optional<std::string> urlPart(CURLU* handle, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK)
        return std::nullopt;
    const std::unique_ptr<char, CurlTextFree> owned(value);
    return std::string(value);
}

int defaultPort(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

std::string withoutBrackets(std::string_view host) {
    if (host.starts_with('[') && host.ends_with(']'))
        host = host.substr(1, host.size() - 2);
    return toLowerAscii(host);
}

} // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
    const std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    // As written: any scheme, dot segments kept, and blanks left to the caller to judge.
    constexpr unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE;
    if (!handle ||
        curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), flags) != CURLUE_OK)
        return std::nullopt;
    std::optional<std::string> scheme = urlPart(handle.get(), CURLUPART_SCHEME);
    std::optional<std::string> host = urlPart(handle.get(), CURLUPART_HOST);
    std::optional<std::string> path = urlPart(handle.get(), CURLUPART_PATH);
    if (!scheme || !host || host->empty() || !path)
        return std::nullopt;
    UrlParts parts{toLowerAscii(*scheme), withoutBrackets(*host), 0, path->empty() ? "/" : *path};
    parts.port = defaultPort(parts.scheme);
    if (std::optional<std::string> port = urlPart(handle.get(), CURLUPART_PORT))
        std::from_chars(port->data(), port->data() + port->size(), parts.port);
    return parts;
}

} // namespace skinledger
