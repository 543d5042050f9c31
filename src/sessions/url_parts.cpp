// Splits absolute addresses into scheme, host, port and path.
#include "sessions/url_parts.hpp"

#include <algorithm>
#include <charconv>

#include "common/ascii.hpp"

namespace skinledger {

bool isIpAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos)
        return true;
    return !host.empty() && std::all_of(host.begin(), host.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

namespace {

int defaultPort(std::string_view scheme) {
    return scheme == "https" ? 443 : 80;
}

// Host and port from "[userinfo@]host[:port]"; nothing for an empty host or a bad port.
std::optional<std::pair<std::string, int>> splitAuthority(std::string_view authority, int port) {
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view portText;
    if (authority.starts_with('[')) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view rest = authority.substr(close + 1);
        if (rest.starts_with(':'))
            portText = rest.substr(1);
    } else if (std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        portText = authority.substr(colon + 1);
    }
    if (host.empty())
        return std::nullopt;
    if (!portText.empty()) {
        auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc{} || end != portText.data() + portText.size())
            return std::nullopt;
    }
    return std::make_pair(toLowerAscii(host), port);
}

} // namespace

std::optional<UrlParts> parseUrl(std::string_view url) {
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return std::nullopt;
    UrlParts parts;
    parts.scheme = toLowerAscii(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#");
    auto hostPort = splitAuthority(rest.substr(0, authorityEnd), defaultPort(parts.scheme));
    if (!hostPort)
        return std::nullopt;
    parts.host = hostPort->first;
    parts.port = hostPort->second;
    std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));
    parts.path = path.empty() ? "/" : std::string(path);
    return parts;
}

} // namespace skinledger
