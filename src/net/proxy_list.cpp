// Text rules for proxy addresses, NO_PROXY lists and Windows proxy and bypass lists.
#include "net/proxy_list.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "common/text/ascii.hpp"

namespace skinledger {

using platform::ProxyEndpoint;

namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find(separator, start);
        std::string_view part = trimBlanks(text.substr(start, end - start));
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<int> portNumber(std::string_view text) {
    int port = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::string_view withoutScheme(std::string_view text) {
    std::size_t separator = text.find("://");
    return separator == std::string_view::npos ? text : text.substr(separator + 3);
}

// Splits "host:port" (IPv6 in brackets) into the host and the port text, which may be empty.
std::pair<std::string_view, std::string_view> splitHostPort(std::string_view authority) {
    if (authority.starts_with('[')) {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return {authority, {}};
        std::string_view rest = authority.substr(close + 1);
        return {authority.substr(0, close + 1), rest.starts_with(':') ? rest.substr(1) : ""};
    }
    std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || authority.find(':') != colon)
        return {authority, {}};
    return {authority.substr(0, colon), authority.substr(colon + 1)};
}

bool isBelowOrEqual(std::string_view host, std::string_view domain) {
    return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                              host[host.size() - domain.size() - 1] == '.');
}

bool matchesNoProxyEntry(std::string_view entry, std::string_view host, int port) {
    if (entry == "*")
        return true;
    auto [name, portText] = splitHostPort(entry);
    if (!portText.empty() && portNumber(portText) != port)
        return false;
    std::string pattern = toLowerAscii(name);
    if (pattern.starts_with("[") && pattern.ends_with("]"))
        pattern = pattern.substr(1, pattern.size() - 2);
    if (pattern.starts_with("*."))
        pattern.erase(0, 1);
    if (pattern.starts_with("."))
        pattern.erase(0, 1);
    return !pattern.empty() && isBelowOrEqual(host, pattern);
}

// "*" matches any run of characters; everything else matches itself.
bool globMatches(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

int defaultProxyPort(std::string_view proxyAddress) {
    std::size_t separator = proxyAddress.find("://");
    std::string name = toLowerAscii(
        separator == std::string_view::npos ? "" : trimBlanks(proxyAddress.substr(0, separator)));
    if (name == "https")
        return 443;
    if (name.starts_with("socks"))
        return 1080;
    return 80;
}

std::optional<ProxyEndpoint> parseProxyAddress(std::string_view text, int defaultPort) {
    std::string_view authority = withoutScheme(trimBlanks(text));
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    auto [host, portText] = splitHostPort(authority);
    if (host.empty() || host == "[]")
        return std::nullopt;
    std::optional<int> port = portText.empty() ? defaultPort : portNumber(portText);
    if (!port)
        return std::nullopt;
    return ProxyEndpoint{std::string(host), *port};
}

bool matchesNoProxy(std::string_view list, std::string_view host, int port) {
    const std::string name = toLowerAscii(host);
    for (std::string_view entry : split(list, ','))
        if (matchesNoProxyEntry(entry, name, port))
            return true;
    return false;
}

std::optional<ProxyEndpoint> pickFromProxyList(std::string_view list, std::string_view scheme) {
    std::optional<std::string_view> chosen;
    for (std::string_view entry : split(list, ';')) {
        std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            chosen = entry;
        else if (trimBlanks(entry.substr(0, equals)) == scheme)
            chosen = trimBlanks(entry.substr(equals + 1));
    }
    if (!chosen)
        return std::nullopt;
    return parseProxyAddress(*chosen, lookupDefaultProxyPort);
}

bool matchesBypassList(std::string_view list, std::string_view host) {
    const std::string name = toLowerAscii(host);
    for (std::string_view entry : split(list, ';')) {
        if (entry == "<local>") {
            if (name.find('.') == std::string::npos)
                return true;
            continue;
        }
        if (globMatches(toLowerAscii(withoutScheme(entry)), name))
            return true;
    }
    return false;
}

// The program only ever asks for the proxy of plain-http traffic ("http=" entries and bare ones).
platform::ProxyVerdict judgeProxyLists(std::string_view list, std::string_view bypass,
                                       std::string_view host) {
    if (list.empty())
        return {};
    if (matchesBypassList(bypass, host))
        return {true, std::nullopt};
    std::optional<ProxyEndpoint> proxy = pickFromProxyList(list, "http");
    if (!proxy)
        return {};
    return {true, proxy};
}

} // namespace skinledger
