// Cookie exports: in-process, how a file's text becomes a list of cookies and what the jar made
// from them sends; as child runs against the fake sites, the stops and what reaches the sites.
#include "sessions/cookie_files.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/site_run.hpp"

namespace skinledger {

// Found by argument-dependent look-up, hence outside the unnamed namespace.
void PrintTo(const FileCookie& c, std::ostream* out) {
    *out << "{" << c.domain << "," << c.name << "," << c.value << "," << c.path
         << (c.secure ? ",secure}" : "}");
}

namespace {

// Three results must stay apart: a list of cookies, an empty list, and nullopt. The empty list
// means blank text or JSON that yields no cookie. The nullopt means text with no JSON value in it,
// which the child runs below answer with a message of its own about the format.
TEST(CookieFiles, ReadsTheListOfCookieObjects) {
    struct Case {
        const char* text;
        std::optional<std::vector<FileCookie>> cookies;
    };
    // The four texts per cookie are domain, name, value and path, and a fifth entry is the secure
    // mark, false when left out. A field that is absent or not a string becomes empty text. An
    // array element that is no object still takes a place, so [7, "text", null, [1]] gives four
    // empty cookies. Of a repeated key the first one counts, and an object without an array around
    // it is a list of one. A cookie cut off in the middle is dropped whole, while the finished
    // ones before it stay.
    const Case cases[] = {
        {R"([{"domain":".163.com","expirationDate":1,"hostOnly":false,"name":"a","path":"/",
            "secure":true,"value":"1"},{"name":"b","value":"2","secure":false}])",
         std::vector<FileCookie>{{".163.com", "a", "1", "/", true}, {"", "b", "2", ""}}},
        {R"({"domain":"x","name":"one","value":"v","path":"/p"})",
         std::vector<FileCookie>{{"x", "one", "v", "/p"}}},
        {"[]", std::vector<FileCookie>{}},
        {"null", std::vector<FileCookie>{}},
        {" \r\n\t ", std::vector<FileCookie>{}},
        {"", std::vector<FileCookie>{}},
        {R"([{}])", std::vector<FileCookie>{{"", "", "", ""}}},
        {R"([7, "text", null, [1]])", std::vector<FileCookie>{{}, {}, {}, {}}},
        {R"([{"domain":1,"name":true,"value":{"v":1},"path":null}])", std::vector<FileCookie>{{}}},
        {R"([{"name":"a","value":"1","name":"b"}])", std::vector<FileCookie>{{"", "a", "1", ""}}},
        {R"([{"name":"\u0073id","value":"\"q\""}])",
         std::vector<FileCookie>{{"", "sid", "\"q\"", ""}}},
        // Text that is not clean JSON gives what it holds before the damage.
        {"\xEF\xBB\xBF[{\"name\":\"a\"}]", std::vector<FileCookie>{{"", "a", "", ""}}},
        {R"([{"name":"a","value":"1"},{"name":"b","val)",
         std::vector<FileCookie>{{"", "a", "1", ""}}},
        {R"([{"name":"a"}] and more)", std::vector<FileCookie>{{"", "a", "", ""}}},
        {R"([{"name":"a)", std::vector<FileCookie>{}},
        // No JSON value at all: another format.
        {"cookie=1; other=2", std::nullopt},
        {"# Netscape HTTP Cookie File\n.163.com\tTRUE\t/\tFALSE\t0\tsession\tv\n", std::nullopt},
        {"\x89PNG\r\n\x1A\n\x00\x00", std::nullopt},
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
    CookieJar jar = makeFileJar(cookies, "https://buff.163.com");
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

// Marks a case in which no file is written. It is recognised by comparing pointers, so it stays
// distinct from "", which is a file that exists with no bytes in it.
const char* const missingFile = nullptr;

// Encodes each code point in one to four bytes by its range. Shifts bind tighter than & and |, so
// 0xE0 | code >> 12 needs no parentheses. Code points are not checked, so the caller must pass
// valid ones, without surrogates.
std::string toUtf8(const std::u32string& text) {
    std::string bytes;
    for (char32_t code : text) {
        if (code < 0x80) {
            bytes += static_cast<char>(code);
        } else if (code < 0x800) {
            bytes += static_cast<char>(0xC0 | code >> 6);
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            // 默 is U+9ED8: the top four bits give E9, the middle six BB and the low six 98.
            bytes += static_cast<char>(0xE0 | code >> 12);
            bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // 🍪 is U+1F36A and becomes F0 9F 8D AA. The first byte carries only the bits above the
            // lowest eighteen, which are zero here.
            bytes += static_cast<char>(0xF0 | code >> 18);
            bytes += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

// The text as UTF-16 with its byte-order mark, characters beyond the basic plane as pairs.
std::string utf16(const std::u32string& text, bool bigEndian) {
    // The mark is U+FEFF written in the chosen byte order, so the reader can tell the order from
    // the first two bytes.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit to bytes in the chosen order. The value must be below 0x10000,
    // because higher bits would be lost in the casts.
    auto unit = [&](char32_t value) {
        const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
        // The braces build a string of exactly these two characters. With parentheses the first
        // would be taken as a repeat count.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    for (char32_t code : text) {
        if (code < 0x10000) {
            unit(code);
            continue;
        }
        // A surrogate pair holds the twenty bits left after subtracting 0x10000, ten in each half.
        // For U+1F36A the rest is 0xF36A, whose upper part 0x3C gives D83C and whose lower part
        // 0x36A gives DF6A.
        unit(0xD800 + ((code - 0x10000) >> 10));
        unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    return bytes;
}

// Each of the three stops must come before any request is made. They are told apart by the file's
// content: missing or without bytes, read but from the wrong site, or not JSON at all.
TEST(CookieFilesRun, BuffExportStops) {
    const char* const emptyMessage = "cookies_buff.txt数据为空，请检查";
    const char* const wrongSite = "cookies文件不对，请确保在buff页面上导出cookies";
    const char* const notAnExport = "cookies_buff.txt读取不到任何cookie，文件必须是浏览器cookie导出"
                                    "插件导出的JSON格式，请用插件重新导出为JSON";
    struct Case {
        const char* file;
        const char* message;
    };
    // The leading dot and the letter case of the domain both count here, although the jar itself
    // accepts either form. One element without a fitting domain, even the bare string "text",
    // stops the whole file. A host below the domain such as other.fake163.localhost does pass this
    // check, as later tests show, and is sorted out only by the jar.
    const Case cases[] = {
        {missingFile, emptyMessage},
        {"", emptyMessage},
        {R"([{"domain":"fake163.localhost","name":"a","value":"1"}])", wrongSite},
        {R"([{"domain":".FAKE163.localhost","name":"a","value":"1"}])", wrongSite},
        {R"([{"name":"a","value":"1","path":"/"}])", wrongSite},
        {R"([{}])", wrongSite},
        {R"([{"domain":".fake163.localhost","name":"a","value":"1"},"text"])", wrongSite},
        {R"({"domain":".example.com","name":"a","value":"1"})", wrongSite},
        // Re-exporting in the same format would not help: the message says which format.
        {"session=1-abcd; csrf_token=xyz", notAnExport},
        {"# Netscape HTTP Cookie File\n.fake163.localhost\tTRUE\t/\tFALSE\t0\tsession\tv\n",
         notAnExport},
        {"\x01\x02garbage", notAnExport},
    };
    for (const Case& c : cases) {
        SiteRun run;
        // Compares the pointer, not the text: the case "" must still create a file.
        if (c.file != missingFile)
            run.write("cookies_buff.txt", c.file);
        const ChildResult child = run.go();
        const std::string label = c.file == missingFile ? "(no file)" : c.file;
        // These stops are an ordinary end of the program, so the exit code cannot tell them from
        // success and the output has to.
        EXPECT_EQ(child.exitCode, 0) << label;
        // The inner parentheses make the first sum a std::string, as two character pointers cannot
        // be added. Equality with message and prompt leaves no room for further output between
        // them.
        EXPECT_EQ(outputFrom(child.out, c.message), c.message + ("\n" + exitPrompt)) << label;
        EXPECT_TRUE(run.fake->requests().empty()) << label;
    }
}

// A missing export saved under a near name is named after the stop's message; an empty file of
// the right name is just empty.
TEST(CookieFilesRun, AMissingExportSavedUnderANearNameIsNamed) {
    // The messages carry their line break here because the hint about the found file follows on a
    // line of its own.
    const std::string buffEmpty = "cookies_buff.txt数据为空，请检查\n";
    const std::string steamEmpty = "cookies_steam.txt数据为空，请检查\n";
    const std::string hidden = "(Windows默认隐藏文件扩展名，资源管理器里看不到文件名末尾的.txt)";
    struct Case {
        std::vector<std::pair<std::string, std::string>> files;
        std::string output;
    };
    // The first name has the extension twice, so its hint adds the remark about hidden extensions.
    // The third differs in capitals and a blank, which that remark would not explain, so it gets
    // the plain hint. In the second case the right name exists and is empty, so the good file
    // beside it is not mentioned. The third also needs a valid buff file, since the steam file is
    // looked at after it.
    const Case cases[] = {
        {{{"cookies_buff.txt.txt", buffCookieFile}},
         buffEmpty + "找到了文件\"cookies_buff.txt.txt\"，请把它改名为\"cookies_buff.txt\"" +
             hidden + "\n"},
        {{{"cookies_buff.txt", ""}, {"cookies_buff.txt.txt", buffCookieFile}}, buffEmpty},
        {{{"cookies_buff.txt", buffCookieFile}, {"Cookies_Steam .txt", "[]"}},
         steamEmpty + "找到了文件\"Cookies_Steam .txt\"，请把它改名为\"cookies_steam.txt\"\n"},
    };
    for (const Case& c : cases) {
        SiteRun run;
        for (const auto& [name, bytes] : c.files)
            run.write(name, bytes);
        const ChildResult child = run.go();
        EXPECT_EQ(child.exitCode, 0) << c.output;
        EXPECT_EQ(outputFrom(child.out, "cookies_"), c.output + exitPrompt);
    }
}

// No usable cookie is no failure of the file: the account check goes out without cookies.
TEST(CookieFilesRun, BuffExportWithoutUsableCookiesReachesTheAccountCheck) {
    // All of these get past the stops. The first three hold no cookie, and the fourth loses its
    // only one to the cut, so their lists are empty. The last gives one cookie, which passes the
    // domain check but is refused by the jar because it belongs to a sibling host.
    const std::string files[] = {
        " \r\n",
        "null",
        "[]",
        R"([{"domain":".fake163.lo)",
        R"([{"domain":"other.fake163.localhost","name":"a","value":"1","path":"/"}])",
    };
    // The fake site answers the account check with a refusal. The child then ends with a message
    // that repeats this body, which proves that the reply was read.
    const std::string route =
        R"([{"site":"buff","path":"/account/api/user/info","body":"{\"code\":\"Login Required\"}"}])";
    for (const std::string& file : files) {
        SiteRun run(route);
        run.write("cookies_buff.txt", file);
        const ChildResult child = run.go();
        const std::string message =
            "获取不到账号ID，或重试执行程序，如果无效，请重新导出buff cookies，错误消息:{\"code\":"
            "\"Login Required\"}";
        EXPECT_EQ(outputFrom(child.out, "获取不到账号ID"), message + "\n" + exitPrompt) << file;
        const auto requests = run.fake->requestsTo("buff");
        // An assertion that ends the test, because the lines below index the first request.
        // Exactly one also shows that the child does not go on after the refusal.
        ASSERT_EQ(requests.size(), 1u) << file;
        // The header must be absent altogether, not present with an empty value.
        EXPECT_FALSE(requests[0].has("Cookie")) << file;
        EXPECT_EQ(requests[0].header("X-Requested-With"), "XMLHttpRequest") << file;
    }
}

// Runs the rules of the in-process jar test through the whole program, with the extra fields that
// real exports carry.
TEST(CookieFilesRun, BuffCookiesGoOutAsTheSitesRootPageWouldHaveSetThem) {
    SiteRun run;
    // The expirationDate of session lies in 2001, yet the cookie is sent: the date in an export is
    // not applied. The market cookie stays behind because its path does not cover the account
    // request, sibling because its host is another one, and the second twice replaces the first.
    run.write("cookies_buff.txt", R"([
        {"domain":".fake163.localhost","name":"session","value":"s1","path":"/",
         "expirationDate":1000000000,"httpOnly":true,"sameSite":"strict"},
        {"domain":".fake163.localhost","name":"market","value":"m","path":"/market"},
        {"domain":".fake163.localhost","name":"noPath","value":"p"},
        {"domain":".fake163.localhost","name":"twice","value":"first","path":"/"},
        {"domain":".fake163.localhost","name":"twice","value":"second","path":"/"},
        {"domain":"other.fake163.localhost","name":"sibling","value":"x","path":"/"}])");
    const ChildResult child = run.go();
    EXPECT_NE(child.out.find("buff账号信息 昵称: nick 手机号: 138****0000\n"), std::string::npos)
        << child.out;
    const auto requests = run.fake->requestsTo("buff");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].target, "/account/api/user/info");
    EXPECT_EQ(requests[0].header("Cookie"), "session=s1; noPath=p; twice=second");
}

// A cookie the export marks secure never goes out over plain HTTP, not even on a redirect hop.
TEST(CookieFilesRun, SecureCookiesGoOverHttpsOnly) {
    const std::string file =
        R"([{"domain":".fake163.localhost","name":"session","value":"s1","secure":true},
            {"domain":".fake163.localhost","name":"plain","value":"p","secure":false}])";
    struct Case {
        bool tls;
        const char* cookieHeader;
    };
    const Case cases[] = {{true, "session=s1; plain=p"}, {false, "plain=p"}};
    for (const Case& c : cases) {
        TempDir scenario;
        writeTextFile(scenario.file("user_info.json"), buffUserInfo);
        writeTextFile(scenario.file("scenario.json"), R"({"routes":)" + accountRoutes + "}");
        FakeSites fake({.scenario = scenario.path, .tls = c.tls});
        HttpClient client = makeClient(fake.clientSettings());
        clearProxyEnvironment();
        const std::optional<std::vector<FileCookie>> cookies = readCookieFile(file);
        ASSERT_TRUE(cookies);
        client.jar = makeFileJar(*cookies, fake.endpoints.buffOrigin);
        (void)get(client, fake.endpoints.buffOrigin + "/account/api/user/info");
        const auto requests = fake.requestsTo("buff");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("Cookie"), c.cookieHeader) << c.tls;
    }
}

// A cookie for a whole public suffix (".localhost" here, as ".com" on the real sites) would go to
// the Steam Web API and to any site a redirect names; it goes nowhere, the others as before.
TEST(CookieFilesRun, CookiesForAPublicSuffixAreNeverSent) {
    const std::string file =
        R"([{"domain":".localhost","name":"wide","value":"w","path":"/"},
            {"domain":"localhost","name":"wider","value":"w2","path":"/"},
            {"domain":".steamcommunity.localhost","name":"login","value":"l","path":"/"},
            {"name":"sessionid","value":"sid"}])";
    TempDir scenario;
    writeTextFile(scenario.file("scenario.json"),
                  R"({"routes":[{"site":"*","path":"/dev/apikey","body":"page"}]})");
    FakeSites fake({.scenario = scenario.path});
    clearProxyEnvironment();
    HttpClient client = makeClient(fake.clientSettings());
    const std::optional<std::vector<FileCookie>> cookies = readCookieFile(file);
    ASSERT_TRUE(cookies);
    client.jar = makeFileJar(*cookies, fake.endpoints.steamCommunityOrigin);
    struct Case {
        std::string origin;
        const char* site;
        const char* cookieHeader; // nullptr: no Cookie header at all
    };
    const Case cases[] = {
        {fake.endpoints.steamCommunityOrigin, "community", "login=l; sessionid=sid"},
        {fake.endpoints.steamApiOrigin, "api", nullptr},
        {fake.endpoints.buffOrigin, "buff", nullptr},
    };
    for (const Case& c : cases) {
        (void)get(client, c.origin + "/dev/apikey");
        const auto requests = fake.requestsTo(c.site);
        ASSERT_EQ(requests.size(), 1u) << c.site;
        if (c.cookieHeader)
            EXPECT_EQ(requests[0].header("Cookie"), c.cookieHeader) << c.site;
        else
            EXPECT_FALSE(requests[0].has("Cookie")) << requests[0].header("Cookie");
    }
}

// Notepad's "Unicode" is UTF-16 with a byte-order mark: read like the settings file.
TEST(CookieFilesRun, ExportsSavedAsUtf16AreRead) {
    // The storeName value is there for its characters, one of three UTF-8 bytes and one that needs
    // a surrogate pair, so a faulty conversion would damage the JSON. It does not end up in the
    // cookie.
    const std::u32string json =
        U"[{\"domain\":\".fake163.localhost\",\"name\":\"session\",\"value\":\"s1\","
        U"\"storeName\":\"默认 🍪\"}]";
    // These must be std::string: in UTF-16 each ASCII character brings a zero byte, at which a
    // plain character pointer would end.
    const std::string files[] = {utf16(json, false), utf16(json, true),
                                 "\xEF\xBB\xBF" + toUtf8(json)};
    for (const std::string& file : files) {
        SiteRun run;
        run.write("cookies_buff.txt", file);
        run.go();
        const auto requests = run.fake->requestsTo("buff");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].header("Cookie"), "session=s1");
    }
}

// The only cookie that fits the request stands last, so a read that stops early would lose it and
// the header would be missing.
TEST(CookieFilesRun, ATenMegabyteBuffExportIsReadWhole) {
    std::string file = "[";
    // Gives about ninety thousand cookies of some 110 bytes each. The number in the name gives
    // each its own slot in the jar, and the path /elsewhere keeps them out of the header. The
    // trailing comma is closed by the object added after the loop.
    for (int i = 0; file.size() < 10'000'000; ++i)
        file += R"({"domain":".fake163.localhost","name":"c)" + std::to_string(i) +
                R"(","value":"0123456789abcdef0123456789abcdef","path":"/elsewhere"},)";
    file += R"({"domain":".fake163.localhost","name":"session","value":"last","path":"/"}])";
    SiteRun run;
    run.write("cookies_buff.txt", file);
    const ChildResult child = run.go();
    EXPECT_NE(child.out.find("buff账号信息 昵称: nick"), std::string::npos) << child.out;
    const auto requests = run.fake->requestsTo("buff");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].header("Cookie"), "session=last");
}

// Counterpart of the buff stops for the second file. It needs a good buff export in each run,
// because the child must get through the buff part first.
TEST(CookieFilesRun, SteamExportStops) {
    const std::string emptyMessage = "cookies_steam.txt数据为空，请检查\n";
    // The prompt follows this message on the same line.
    const std::string noSessionID = "steam cookies sessionID为空，请确保cookies正确";
    const std::string notAnExport =
        "cookies_steam.txt读取不到任何cookie，文件必须是浏览器cookie导出"
        "插件导出的JSON格式，请用插件重新导出为JSON\n";
    struct Case {
        const char* file;
        std::string output;
    };
    // The last sessionid in the file decides, so an empty one after "v" stops the run. The name is
    // compared with its letter case, and an absent value counts as empty. A file with a single
    // blank is not an empty file: it reads as an empty list and so fails only at the session test.
    const Case cases[] = {
        {missingFile, emptyMessage},
        {"", emptyMessage},
        {R"([{"domain":"steamcommunity.localhost","name":"a","value":"1"}])", noSessionID},
        {R"([{"name":"sessionid","value":"v"},{"name":"sessionid","value":""}])", noSessionID},
        {R"([{"name":"sessionID","value":"v"}])", noSessionID},
        {R"([{"name":"sessionid"}])", noSessionID},
        {" ", noSessionID},
        {"\x01\x02garbage", notAnExport},
        {"sessionid=abc; steamLoginSecure=def", notAnExport},
    };
    for (const Case& c : cases) {
        SiteRun run;
        run.write("cookies_buff.txt", buffCookieFile);
        if (c.file != missingFile)
            run.write("cookies_steam.txt", c.file);
        const ChildResult child = run.go();
        const std::string label = c.file == missingFile ? "(no file)" : c.file;
        EXPECT_EQ(child.exitCode, 0) << label;
        EXPECT_EQ(outputFrom(child.out, c.output), c.output + exitPrompt) << label;
        // Only the community site is checked, as buff has already been asked for the account by
        // then.
        EXPECT_TRUE(run.fake->requestsTo("community").empty()) << label;
    }
}

TEST(CookieFilesRun, SteamExportOfTheStoreSiteStops) {
    // The second file has the right domain and the store's name only in a value, so the text of
    // the file is searched and not just the domain fields. The third shows that the search runs on
    // the decoded text, where UTF-16 bytes would not match.
    const std::string files[] = {
        R"([{"domain":".steampowered.localhost","name":"sessionid","value":"v"}])",
        R"([{"domain":"steamcommunity.localhost","name":"sessionid","value":"steampowered.localhost"}])",
        utf16(U"[{\"domain\":\".steampowered.localhost\",\"name\":\"sessionid\",\"value\":\"v\"}]",
              false),
    };
    for (const std::string& file : files) {
        SiteRun run;
        run.write("cookies_buff.txt", buffCookieFile);
        run.write("cookies_steam.txt", file);
        const ChildResult child = run.go();
        // Built per run because the expected origin comes from the fake started for this run.
        const std::string message = "cookies导出的域名是steampowered.localhost，应该从" +
                                    run.fake->endpoints.steamCommunityOrigin + "导出\n";
        EXPECT_EQ(outputFrom(child.out, "cookies导出的域名是"), message + exitPrompt) << file;
    }
}

TEST(CookieFilesRun, SteamCookiesThatPassTheSessionIDTest) {
    struct Case {
        const char* file;
        const char* cookieHeader;
    };
    // The session test looks at the file, not at the jar: in the third case the foreign sessionid
    // satisfies it, is then refused by the jar, and login goes out alone. Its path /dev covers
    // /dev/apikey. In the second case the later value replaces the empty one, the reverse of the
    // stop tested above.
    const Case cases[] = {
        {R"({"name":"sessionid","value":"one"})", "sessionid=one"},
        {R"([{"name":"sessionid","value":""},{"name":"sessionid","value":"v"}])", "sessionid=v"},
        {R"([{"domain":"foreign.example","name":"sessionid","value":"v"},
             {"domain":".steamcommunity.localhost","name":"login","value":"l","path":"/dev"}])",
         "login=l"},
    };
    for (const Case& c : cases) {
        SiteRun run;
        run.write("cookies_buff.txt", buffCookieFile);
        run.write("cookies_steam.txt", c.file);
        const ChildResult child = run.go();
        EXPECT_NE(child.out.find("steam账号信息 "), std::string::npos) << c.file << child.out;
        const auto requests = run.fake->requestsTo("community");
        ASSERT_FALSE(requests.empty()) << c.file;
        EXPECT_EQ(requests[0].target, "/dev/apikey");
        EXPECT_EQ(requests[0].header("Cookie"), c.cookieHeader) << c.file;
    }
}

} // namespace

} // namespace skinledger
