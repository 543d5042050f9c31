// setProxy and the system proxy lookup behind it.
#include "sessions/proxy_choice.hpp"

#include <optional>
#include <string>

#include "common/console.hpp"
#include "net/environment_proxy.hpp"
#include "net/proxy_list.hpp"
#include "net/url_parts.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

// HTTP_PROXY/http_proxy with NO_PROXY/no_proxy, then the system's own settings; credentials
// dropped.
std::optional<platform::ProxyEndpoint> systemProxyLookup(const std::string& targetUrl) {
    std::optional<UrlParts> target = parseUrl(targetUrl);
    std::string value = httpProxyVariable();
    if (!value.empty() && target && !exemptedFromProxy(*target))
        if (auto found = parseProxyAddress(value, lookupDefaultProxyPort))
            return found;
    return platform::systemProxySettings(targetUrl, judgeProxyLists);
}

} // namespace

void setProxy(HttpClient& steamClient, const ProxySetting& httpProxy, const Endpoints& endpoints) {
    if (const LocalProxy* local = std::get_if<LocalProxy>(&httpProxy)) {
        steamClient.fixedProxy = "http://127.0.0.1:" + std::to_string(local->port);
        return;
    }
    if (!std::holds_alternative<SystemProxy>(httpProxy))
        return;
    std::optional<platform::ProxyEndpoint> found = systemProxyLookup(endpoints.proxyProbeUrl);
    if (!found)
        return;
    const std::string port = std::to_string(found->port);
    printLine("当前系统代理配置，代理地址:" + found->host + " 端口号:" + port);
    steamClient.fixedProxy = "http://" + found->host + ":" + port;
}

} // namespace skinledger
