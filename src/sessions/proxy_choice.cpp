// setProxy and the system proxy lookup behind it; the environment's proxy for every request.
#include "sessions/proxy_choice.hpp"

#include <cstdlib>
#include <string_view>

#include "common/ascii.hpp"
#include "common/console.hpp"
#include "platform/proxy_list.hpp"
#include "sessions/url_parts.hpp"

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

bool exempted(const UrlParts& target) {
    return platform::matchesNoProxy(trimmedVariable("NO_PROXY"), target.host, target.port) ||
           platform::matchesNoProxy(trimmedVariable("no_proxy"), target.host, target.port);
}

std::string proxyVariable(const UrlParts& target) {
    return target.scheme == "https" ? firstSet("HTTPS_PROXY", "https_proxy")
                                    : firstSet("HTTP_PROXY", "http_proxy");
}

} // namespace

std::string environmentProxy(const std::string& targetUrl) {
    std::optional<UrlParts> target = parseUrl(targetUrl);
    if (!target)
        return {};
    std::string proxy = proxyVariable(*target);
    if (proxy.empty() || exempted(*target))
        return {};
    return proxy;
}

std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string& targetUrl) {
    std::optional<UrlParts> target = parseUrl(targetUrl);
    std::string value = firstSet("HTTP_PROXY", "http_proxy");
    if (!value.empty() && target && !exempted(*target))
        if (auto found = platform::parseProxyAddress(value, platform::lookupDefaultProxyPort))
            return found;
    return platform::systemProxySettings(targetUrl);
}

void setProxy(Sessions& sessions, std::int64_t httpProxy, const Endpoints& endpoints) {
    if (httpProxy > 0) {
        sessions.steamClient.fixedProxy = "http://127.0.0.1:" + std::to_string(httpProxy);
        return;
    }
    if (httpProxy != -1)
        return;
    std::optional<platform::ProxyEndpoint> found = systemProxyLookup(endpoints.proxyProbeUrl);
    if (!found)
        return;
    const std::string port = std::to_string(found->port);
    printLine("当前系统代理配置，代理地址:" + found->host + " 端口号:" + port);
    sessions.steamClient.fixedProxy = "http://" + found->host + ":" + port;
}

} // namespace skinledger
