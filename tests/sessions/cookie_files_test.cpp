// Cookie exports in-process: how a file's text becomes a list of cookies, and what the jar made
// from them sends.
#include "sessions/cookie_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Found by argument-dependent look-up, hence outside the unnamed namespace.
void PrintTo(const FileCookie& c, std::ostream* out) {
    *out << "{" << c.domain << "," << c.name << "," << c.value << "," << c.path << "}";
}

namespace {

TEST(CookieFiles, ReadsTheListOfCookieObjects) {
    struct Case {
        const char* text;
        std::vector<FileCookie> cookies;
    };
    const Case cases[] = {
        {R"([{"domain":".163.com","expirationDate":1,"hostOnly":false,"name":"a","path":"/",
            "secure":true,"value":"1"},{"name":"b","value":"2"}])",
         {{".163.com", "a", "1", "/"}, {"", "b", "2", ""}}},
        {R"({"domain":"x","name":"one","value":"v","path":"/p"})", {{"x", "one", "v", "/p"}}},
        {"[]", {}},
        {"null", {}},
        {" \r\n\t ", {}},
        {R"([{}])", {{"", "", "", ""}}},
        {R"([7, "text", null, [1]])", {{}, {}, {}, {}}},
        {R"([{"domain":1,"name":true,"value":{"v":1},"path":null}])", {{}}},
        {R"([{"name":"a","value":"1","name":"b"}])", {{"", "a", "1", ""}}},
        {R"([{"name":"\u0073id","value":"\"q\""}])", {{"", "sid", "\"q\"", ""}}},
        // Text that is not clean JSON gives what it holds before the damage.
        {"\xEF\xBB\xBF[{\"name\":\"a\"}]", {{"", "a", "", ""}}},
        {R"([{"name":"a","value":"1"},{"name":"b","val)", {{"", "a", "1", ""}}},
        {R"([{"name":"a"}] and more)", {{"", "a", "", ""}}},
        {"cookie=1; other=2", {}},
        {"\x89PNG\r\n\x1A\n\x00\x00", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCookieFile(c.text), c.cookies) << c.text;
}

// What the jar made from a file sends where, with the site's root page as the setter.
TEST(CookieFiles, MakeAJarAsTheSitesRootPageWouldSetThem) {
    const std::vector<FileCookie> cookies = {
        {".163.com", "parent", "1", "/"},         {"", "hostOnly", "2", ""},
        {"BUFF.163.COM", "own", "3", "relative"}, {"other.163.com", "sibling", "4", "/"},
        {".163.com", "market", "5", "/market"},   {".163.com", "dup", "old", "/"},
        {".163.com", "dup", "new", "/"},          {".steamcommunity.com", "foreign", "6", "/"},
    };
    const CookieJar jar = makeFileJar(cookies, "https://buff.163.com");
    struct Case {
        const char* url;
        const char* header;
    };
    const Case cases[] = {
        {"https://buff.163.com/account/api/user/info", "parent=1; hostOnly=2; own=3; dup=new"},
        {"https://buff.163.com/market/sell_order/history",
         "market=5; parent=1; hostOnly=2; own=3; dup=new"},
        {"https://www.163.com/", "parent=1; dup=new"},
        {"https://other.163.com/", "parent=1; dup=new"},
        {"https://steamcommunity.com/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cookieHeader(jar, c.url, 0), c.header) << c.url;
}

} // namespace
