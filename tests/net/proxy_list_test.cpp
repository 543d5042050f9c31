// The text rules of proxy addresses, NO_PROXY lists and Windows proxy and bypass lists.
#include "net/proxy_list.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

using platform::ProxyEndpoint;

std::string shown(const std::optional<ProxyEndpoint>& proxy) {
    return proxy ? proxy->host + ":" + std::to_string(proxy->port) : "none";
}

TEST(ProxyList, AddressesLoseTheirCredentials) {
    struct Case {
        const char* text;
        int defaultPort;
        const char* expected;
    };
    const Case cases[] = {
        {"http://10.0.0.1:3128", 80, "10.0.0.1:3128"},
        {"  proxy.lan:8080  ", 80, "proxy.lan:8080"},
        {"proxy.lan", 80, "proxy.lan:80"},
        {"http://user:secret@proxy.lan:3128/", 80, "proxy.lan:3128"},
        {"user:p@ss@proxy.lan", 8443, "proxy.lan:8443"},
        {"http://[::1]:3128", 80, "[::1]:3128"},
        {"", 80, "none"},
        {"http://", 80, "none"},
        {"proxy.lan:port", 80, "none"},
        {"proxy.lan:0", 80, "none"},
        {"proxy.lan:65536", 80, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(parseProxyAddress(c.text, c.defaultPort)), c.expected) << c.text;
}

TEST(ProxyList, DefaultPortFollowsTheScheme) {
    EXPECT_EQ(defaultProxyPort("proxy.lan"), 80);
    EXPECT_EQ(defaultProxyPort("http://proxy.lan"), 80);
    EXPECT_EQ(defaultProxyPort("HTTPS://proxy.lan"), 443);
    EXPECT_EQ(defaultProxyPort("socks5h://proxy.lan"), 1080);
}

TEST(ProxyList, NoProxyEntries) {
    struct Case {
        const char* list;
        const char* host;
        int port;
        bool matches;
    };
    const Case cases[] = {
        {"*", "www.baidu.com", 443, true},
        {"baidu.com", "www.baidu.com", 443, true},
        {".baidu.com", "www.baidu.com", 443, true},
        {"*.baidu.com", "www.baidu.com", 443, true},
        {"baidu.com", "baidu.com", 443, true},
        {"BAIDU.COM", "www.baidu.com", 443, true},
        {"idu.com", "www.baidu.com", 443, false},
        {"localhost, baidu.com:443", "www.baidu.com", 443, true},
        {"baidu.com:80", "www.baidu.com", 443, false},
        {"127.0.0.1", "127.0.0.1", 80, true},
        {"[::1]", "::1", 80, true},
        {"", "www.baidu.com", 443, false},
        {" , ", "www.baidu.com", 443, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesNoProxy(c.list, c.host, c.port), c.matches) << c.list << " / " << c.host;
}

TEST(ProxyList, WindowsProxyListTakesTheLastEntryThatCounts) {
    struct Case {
        const char* list;
        const char* expected;
    };
    const Case cases[] = {
        {"http=10.0.0.1:3128;https=10.0.0.1:3129", "10.0.0.1:3128"},
        {"https=10.0.0.1:3129;http=10.0.0.1:3128", "10.0.0.1:3128"},
        {"10.0.0.1", "10.0.0.1:8443"},
        {"proxy.lan:8080", "proxy.lan:8080"},
        {"http=a:1;b:2", "b:2"},
        {"b:2;http=a:1", "a:1"},
        {"https=10.0.0.1:3129;ftp=10.0.0.1:21", "none"},
        {"HTTP=10.0.0.1:3128", "none"},
        {"http=http://user:pw@10.0.0.1:3128", "10.0.0.1:3128"},
        {"", "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(pickFromProxyList(c.list, "http")), c.expected) << c.list;
}

TEST(ProxyList, BypassListsAsWindowsReadsThem) {
    struct Case {
        const char* list;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"<local>", "intranet", true},
        {"<local>", "www.baidu.com", false},
        {"*.baidu.com", "www.baidu.com", true},
        {"*.baidu.com", "baidu.com", false},
        {"10.*", "10.1.2.3", true},
        {"*baidu*", "WWW.BAIDU.COM", true},
        {"foo.com;www.baidu.com", "www.baidu.com", true},
        {"http://www.baidu.com", "www.baidu.com", true},
        {"www.baidu.co", "www.baidu.com", false},
        {"", "www.baidu.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesBypassList(c.list, c.host), c.matches) << c.list << " / " << c.host;
}

// One source of Windows' settings: its bypass list decides before its proxy list, and a source
// that names no usable plain-http proxy leaves the choice to the next one.
TEST(ProxyList, JudgesOneSourceOfSystemSettings) {
    struct Case {
        const char* list;
        const char* bypass;
        bool decided;
        const char* proxy;
    };
    const Case cases[] = {
        {"10.0.0.1:3128", "", true, "10.0.0.1:3128"},
        {"10.0.0.1:3128", "*.baidu.com", true, "none"},
        {"10.0.0.1:3128", "other.example", true, "10.0.0.1:3128"},
        {"", "*.baidu.com", false, "none"},
        {"https=10.0.0.1:3129", "", false, "none"},
        {"http=10.0.0.1:port", "", false, "none"},
    };
    for (const Case& c : cases) {
        const platform::ProxyVerdict verdict = judgeProxyLists(c.list, c.bypass, "www.baidu.com");
        EXPECT_EQ(verdict.decided, c.decided) << c.list << " / " << c.bypass;
        EXPECT_EQ(shown(verdict.proxy), c.proxy) << c.list << " / " << c.bypass;
    }
}

} // namespace

} // namespace skinledger
