// The proxy environment variables and their exception lists.
#include "net/environment_proxy.hpp"

#include <cstdlib>
#include <optional>

#include "common/text/ascii.hpp"
#include "net/proxy_list.hpp"

namespace skinledger {

namespace {

std::string trimmedVariable(const char* name) {
    const char* value = std::getenv(name);
    return std::string(trimBlanks(value == nullptr ? "" : value));
}

// The first of the two variables that holds more than white space.
std::string firstSet(const char* upper, const char* lower) {
    std::string value = trimmedVariable(upper);
    return value.empty() ? trimmedVariable(lower) : value;
}

std::string proxyVariable(const UrlParts& target) {
    return target.scheme == "https" ? firstSet("HTTPS_PROXY", "https_proxy") : httpProxyVariable();
}

} // namespace

std::string environmentProxy(const std::string& targetUrl) {
    std::optional<UrlParts> target = parseUrl(targetUrl);
    if (!target)
        return {};
    std::string proxy = proxyVariable(*target);
    if (proxy.empty() || exemptedFromProxy(*target))
        return {};
    return proxy;
}

std::string httpProxyVariable() {
    return firstSet("HTTP_PROXY", "http_proxy");
}

bool exemptedFromProxy(const UrlParts& target) {
    return matchesNoProxy(trimmedVariable("NO_PROXY"), target.host, target.port) ||
           matchesNoProxy(trimmedVariable("no_proxy"), target.host, target.port);
}

} // namespace skinledger
