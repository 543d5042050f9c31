// The Steam client's proxy: the choice from httpProxy as the settings read it, the system lookup
// over the environment, and the proxy on the wire for both clients.
#include "sessions/proxy_choice.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/settings_reading.hpp"
#include "net/environment_proxy.hpp"
#include "sessions/sessions.hpp"
#include "support/answer_body.hpp"
#include "support/captured_stdout.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

namespace {

struct Variable {
    const char* name;
    const char* value;
};

void setVariables(const std::vector<Variable>& variables) {
    clearProxyEnvironment();
    for (const auto& v : variables)
        ::setenv(v.name, v.value, 1);
}

Endpoints probeEndpoints() {
    Endpoints endpoints = fixedEndpoints();
    endpoints.proxyProbeUrl = "https://probe.example";
    return endpoints;
}

TEST(SetProxy, ChoosesFromHttpProxy) {
    struct Case {
        const char* what;
        std::int64_t httpProxy;
        std::vector<Variable> env;
        const char* printed;
        const char* proxy;
    };
    const Case cases[] = {
        {"a port", 1080, {}, "", "http://127.0.0.1:1080"},
        {"a port beyond 65535", 70000, {}, "", "http://127.0.0.1:70000"},
        {"a port, the environment aside",
         1080,
         {{"HTTP_PROXY", "10.0.0.9:1"}},
         "",
         "http://127.0.0.1:1080"},
        {"zero", 0, {{"HTTP_PROXY", "10.0.0.9:1"}}, "", ""},
        {"minus two", -2, {{"HTTP_PROXY", "10.0.0.9:1"}}, "", ""},
        {"system, nothing found", -1, {}, "", ""},
        {"system, HTTP_PROXY",
         -1,
         {{"HTTP_PROXY", "http://10.0.0.1:3128"}},
         "当前系统代理配置，代理地址:10.0.0.1 端口号:3128\n",
         "http://10.0.0.1:3128"},
        {"system, credentials dropped",
         -1,
         {{"HTTP_PROXY", "http://me:secret@10.0.0.1:3128"}},
         "当前系统代理配置，代理地址:10.0.0.1 端口号:3128\n",
         "http://10.0.0.1:3128"},
        {"system, HTTP_PROXY before http_proxy",
         -1,
         {{"HTTP_PROXY", "10.0.0.1:1"}, {"http_proxy", "10.0.0.2:2"}},
         "当前系统代理配置，代理地址:10.0.0.1 端口号:1\n",
         "http://10.0.0.1:1"},
        {"system, blank HTTP_PROXY passed over",
         -1,
         {{"HTTP_PROXY", "  "}, {"http_proxy", " proxy.lan:3128 "}},
         "当前系统代理配置，代理地址:proxy.lan 端口号:3128\n",
         "http://proxy.lan:3128"},
        // The lookup gives every address without a port the same port, whatever its source.
        {"system, bare host without a port",
         -1,
         {{"HTTP_PROXY", "proxy.lan"}},
         "当前系统代理配置，代理地址:proxy.lan 端口号:8443\n",
         "http://proxy.lan:8443"},
        {"system, address with a scheme but no port",
         -1,
         {{"HTTP_PROXY", "http://proxy.lan/"}},
         "当前系统代理配置，代理地址:proxy.lan 端口号:8443\n",
         "http://proxy.lan:8443"},
        {"system, HTTPS_PROXY is not asked", -1, {{"HTTPS_PROXY", "10.0.0.1:3128"}}, "", ""},
        {"system, probe exempted",
         -1,
         {{"HTTP_PROXY", "10.0.0.1:3128"}, {"no_proxy", "example"}},
         "",
         ""},
        {"system, unusable value", -1, {{"HTTP_PROXY", "10.0.0.1:port"}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setVariables(c.env);
        const Endpoints endpoints = probeEndpoints();
        Sessions sessions = makeSessions(endpoints, ClientSettings{});
        CapturedStdout captured;
        setProxy(sessions.steamClient, proxySetting(c.httpProxy), endpoints);
        EXPECT_EQ(captured.take(), c.printed);
        EXPECT_EQ(sessions.steamClient.fixedProxy, c.proxy);
        EXPECT_EQ(sessions.buffClient.fixedProxy, "");
    }
    clearProxyEnvironment();
}

TEST(EnvironmentProxy, FollowsTheSchemeAndTheExceptions) {
    struct Case {
        std::vector<Variable> env;
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {{{"HTTPS_PROXY", "http://p:1"}, {"HTTP_PROXY", "http://q:2"}},
         "https://a.example/",
         "http://p:1"},
        {{{"HTTPS_PROXY", "http://p:1"}, {"HTTP_PROXY", "http://q:2"}},
         "http://a.example/",
         "http://q:2"},
        {{{"https_proxy", "http://p:1"}}, "https://a.example/", "http://p:1"},
        {{{"HTTPS_PROXY", "http://u:pw@p:1"}}, "https://a.example/", "http://u:pw@p:1"},
        {{{"http_proxy", "http://q:2"}}, "https://a.example/", ""},
        {{{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "a.example"}}, "https://a.example/", ""},
        {{{"HTTPS_PROXY", "http://p:1"}, {"no_proxy", ".example"}}, "https://b.a.example/", ""},
        {{{"HTTPS_PROXY", "http://p:1"}, {"NO_PROXY", "other.example"}},
         "https://a.example/",
         "http://p:1"},
        {{}, "https://a.example/", ""},
    };
    for (const Case& c : cases) {
        setVariables(c.env);
        EXPECT_EQ(environmentProxy(c.url), c.expected) << c.url;
    }
    clearProxyEnvironment();
}

const std::string scenarioDir = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/proxy";

// httpProxy naming the loopback proxy's port: every Steam request, the Web API included, passes
// through it (tunnelled for https); the BUFF client goes straight to its site.
TEST(SetProxyOnTheWire, SteamClientGoesThroughTheProxyAndBuffClientDoesNot) {
    for (bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        clearProxyEnvironment();
        FakeSites fake({.scenario = scenarioDir, .tls = tls, .proxy = true});
        Sessions sessions = makeSessions(fake.endpoints, fake.clientSettings());
        CapturedStdout captured;
        setProxy(sessions.steamClient, LocalProxy{fake.proxyPort}, fake.endpoints);
        EXPECT_EQ(captured.take(), "");

        const std::string community = fake.endpoints.steamCommunityOrigin + "/my/";
        const std::string api = fake.endpoints.steamApiOrigin + "/IEconService/GetTradeHistory/v1/";
        EXPECT_EQ(bodyOf(get(sessions.steamClient, community)), "community");
        EXPECT_EQ(bodyOf(get(sessions.steamClient, api)), "api");
        EXPECT_EQ(
            bodyOf(get(sessions.buffClient, fake.endpoints.buffOrigin + "/account/api/user/info")),
            "buff");

        auto proxied = fake.requestsTo("proxy");
        ASSERT_EQ(proxied.size(), 2u);
        const auto hostPort = [](const std::string& origin) {
            return origin.substr(origin.find("://") + 3);
        };
        if (tls) {
            EXPECT_EQ(proxied[0].method, "CONNECT");
            EXPECT_EQ(proxied[0].target, hostPort(fake.endpoints.steamCommunityOrigin));
            EXPECT_EQ(proxied[1].target, hostPort(fake.endpoints.steamApiOrigin));
        } else {
            EXPECT_EQ(proxied[0].method, "GET");
            EXPECT_EQ(proxied[0].target, community);
            EXPECT_EQ(proxied[1].target, api);
        }
        EXPECT_EQ(fake.requestsTo("buff").size(), 1u);
        EXPECT_EQ(fake.requestsTo("community").size(), 1u);
        EXPECT_EQ(fake.requestsTo("api").size(), 1u);
    }
}

// The exception list of the proxy variables belongs to the environment's proxy, not to a fixed one.
TEST(SetProxyOnTheWire, AFixedProxyServesEveryHostWhateverNoProxySays) {
    clearProxyEnvironment();
    FakeSites fake({.scenario = scenarioDir, .proxy = true});
    Sessions sessions = makeSessions(fake.endpoints, fake.clientSettings());
    setProxy(sessions.steamClient, LocalProxy{fake.proxyPort}, fake.endpoints);
    for (const char* variable : {"NO_PROXY", "no_proxy"}) {
        SCOPED_TRACE(variable);
        setVariables({{variable, "*"}});
        const auto before = fake.requestsTo("proxy").size();
        EXPECT_EQ(bodyOf(get(sessions.steamClient, fake.endpoints.steamCommunityOrigin + "/my/")),
                  "community");
        EXPECT_EQ(fake.requestsTo("proxy").size() - before, 1u);
    }
    clearProxyEnvironment();
}

// Without a fixed proxy both clients follow the proxy variables, upper case included, and
// their exceptions.
TEST(SetProxyOnTheWire, ClientsFollowTheEnvironmentByDefault) {
    clearProxyEnvironment();
    FakeSites fake({.scenario = scenarioDir, .proxy = true});
    const std::string proxy = "http://127.0.0.1:" + std::to_string(fake.proxyPort);
    struct Case {
        std::vector<Variable> env;
        std::size_t proxied;
    };
    const Case cases[] = {
        {{{"HTTP_PROXY", proxy.c_str()}}, 1},
        {{{"http_proxy", proxy.c_str()}}, 1},
        {{{"HTTP_PROXY", proxy.c_str()}, {"NO_PROXY", "fake163.localhost"}}, 0},
        {{{"HTTPS_PROXY", proxy.c_str()}}, 0},
    };
    for (const Case& c : cases) {
        setVariables(c.env);
        Sessions sessions = makeSessions(fake.endpoints, fake.clientSettings());
        const auto before = fake.requestsTo("proxy").size();
        EXPECT_EQ(
            bodyOf(get(sessions.buffClient, fake.endpoints.buffOrigin + "/account/api/user/info")),
            "buff");
        EXPECT_EQ(fake.requestsTo("proxy").size() - before, c.proxied);
    }
    clearProxyEnvironment();
}

} // namespace

} // namespace skinledger
