// The parts of an address that the cookie jar and the proxy rules look at.
#include "net/url_parts.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

TEST(UrlParts, SplitsAnAbsoluteAddress) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
    };
    const Case cases[] = {
        {"https://buff.163.com", "https", "buff.163.com", 443, "/"},
        {"http://buff.163.com/", "http", "buff.163.com", 80, "/"},
        {"HTTPS://Buff.163.COM/Market/X", "https", "buff.163.com", 443, "/Market/X"},
        {"https://steamcommunity.com/market/myhistory/render/?query=&start=0#top", "https",
         "steamcommunity.com", 443, "/market/myhistory/render/"},
        {"https://buff.163.com?x=1", "https", "buff.163.com", 443, "/"},
        {"http://127.0.0.1:8080/a/../b", "http", "127.0.0.1", 8080, "/a/../b"},
        {"http://me:secret@10.0.0.1:3128/", "http", "10.0.0.1", 3128, "/"},
        {"http://[::1]:1080/x", "http", "::1", 1080, "/x"},
        {"http://127.0.0.1:/", "http", "127.0.0.1", 80, "/"},
        // Read as curl reads it when the request goes out.
        {"https:///x", "https", "x", 443, "/"},
    };
    for (const Case& c : cases) {
        const std::optional<UrlParts> parts = parseUrl(c.url);
        ASSERT_TRUE(parts) << c.url;
        EXPECT_EQ(parts->scheme, c.scheme) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->path, c.path) << c.url;
    }
}

TEST(UrlParts, RefusesWhatIsNoAbsoluteAddress) {
    for (const char* url :
         {"", "/market/page", "buff.163.com/x", "https://", "https://:443/", "http://[::1/"})
        EXPECT_FALSE(parseUrl(url)) << url;
}

TEST(UrlParts, TellsIpAddressesFromNames) {
    EXPECT_TRUE(isIpAddress("127.0.0.1"));
    EXPECT_TRUE(isIpAddress("::1"));
    EXPECT_FALSE(isIpAddress("buff.163.com"));
    EXPECT_FALSE(isIpAddress(""));
}

} // namespace

} // namespace skinledger
