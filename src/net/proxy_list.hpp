// Proxy addresses, exception lists and Windows proxy lists read as text: the rules the proxy
// lookups share, kept free of system calls so that the tests can run them on every platform.
#pragma once

#include <optional>
#include <string_view>

#include "platform/platform.hpp"

namespace skinledger {

// The port the system proxy lookup gives a proxy address that names none, whichever source found
// it.
inline constexpr int lookupDefaultProxyPort = 8443;

// The port of a proxy address that names none: the usual port of the scheme written in front of
// it ("https://" 443, "socks...://" 1080), 80 otherwise.
int defaultProxyPort(std::string_view proxyAddress);

// "[scheme://][user[:password]@]host[:port][/...]" as host and port, the credentials dropped;
// defaultPort when no port is written. Nothing for an empty host or a port that is not a number
// from 1 to 65535. An IPv6 host keeps its brackets, so "http://%s:%d" stays an address.
std::optional<platform::ProxyEndpoint> parseProxyAddress(std::string_view text, int defaultPort);

// A comma-separated exception list of the proxy environment variables: "*" matches every host;
// "name", ".name" and "*.name" match the name and every host below it; "name:port" only that port.
bool matchesNoProxy(std::string_view list, std::string_view host, int port);

// A Windows proxy list ("host:port", "http=host:port;https=host:port"): of the entries that count
// for the scheme (the scheme's own and those without "="), the last; lookupDefaultProxyPort when it
// names no port.
std::optional<platform::ProxyEndpoint> pickFromProxyList(std::string_view list,
                                                         std::string_view scheme);

// A Windows bypass list (";"-separated): "<local>" matches a host without a dot, "*" matches any
// run of characters, letter case does not count, a leading "scheme://" is ignored.
bool matchesBypassList(std::string_view list, std::string_view host);

// One source of the system's proxy settings for the host: decided with none when the bypass list
// matches it, decided with the list's proxy for plain http when there is one, undecided otherwise.
platform::ProxyVerdict judgeProxyLists(std::string_view list, std::string_view bypass,
                                       std::string_view host);

} // namespace skinledger
