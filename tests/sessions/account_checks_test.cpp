// The account checks: the key paragraph in-process; the checks themselves as child runs against
// the fake sites, with what they print, log and send, and the key never shown in the clear.
#include "sessions/account_checks.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/event_log.hpp"
#include "support/site_run.hpp"

namespace skinledger {

namespace {

TEST(AccountChecks, TakesTheKeyFromAParagraphWithExactlyOneSeparator) {
    struct Case {
        const char* paragraph;
        const char* key;
    };
    const Case cases[] = {
        {"Key: 0123456789ABCDEF", "0123456789ABCDEF"},
        {"密钥: ABC", "ABC"},
        {"Key: ", ""},
        {"Key:ABC", ""},
        {"Key ABC", ""},
        {"", ""},
        {"Key: A: B", ""},
        {"Key: : ", ""},
        {"Key:: ABC", "ABC"},
        {"Key:  ABC", " ABC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apiKeyOf(c.paragraph), c.key) << c.paragraph;
}

// The line of runLog with the given message, its time taken out.
std::string eventLine(const std::string& runLog, const std::string& message) {
    std::istringstream lines(runLog);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"message\":\"" + message + "\"") != std::string::npos) {
            const std::size_t time = line.find(",\"time\":\"");
            return line.erase(time, line.find('"', time + 9) + 1 - time) + "\n";
        }
    return "no event " + message;
}

// A failed exchange adds its error text to the event.
std::string expectedEvent(const std::string& resp, const std::string& message,
                          const std::string& error = "") {
    std::vector<LogField> fields{{"resp", resp}};
    if (!error.empty())
        fields.push_back({"error", error});
    return eventLine(encodeEvent(LogLevel::error, fields, PointInTime{}, message), message);
}

// The error text of an exchange that failed for the reason given; "" for no reason.
std::string exchangeError(const std::string& url, const std::string& reason) {
    return reason.empty() ? "" : "GET " + url + ": " + reason;
}

const std::string emptyReply = "Empty reply from server";
const std::string redirectLoop = "stopped after 10 requests, the last answer a redirect";

std::string cutShort(const std::string& body, std::size_t sent) {
    return "transfer closed with " + std::to_string(body.size() - sent) +
           " bytes remaining to read";
}

SiteRun& withCookies(SiteRun& run) {
    run.write("cookies_buff.txt", buffCookieFile);
    run.write("cookies_steam.txt", steamCookieFile);
    return run;
}

const std::string buffFailure =
    "获取不到账号ID，或重试执行程序，如果无效，请重新导出buff cookies，错误消息:";

TEST(AccountChecksRun, BuffAnswersWithoutAnAccountID) {
    const std::string htmlPage = "<html>\n<body><h1>502 Bad Gateway</h1></body>\n</html>\n";
    struct Case {
        std::string route;  // the user info route's answer members
        std::string body;   // the body that the event shows, and the message when no reason
        std::string reason; // why the exchange failed: the message shows it instead of the body
    };
    const Case cases[] = {
        {R"("body":"{\"code\":\"OK\",\"data\":{\"id\":\"\",\"nickname\":\"n\"}}")",
         R"({"code":"OK","data":{"id":"","nickname":"n"}})", ""},
        {R"("body":"{\"code\":\"OK\",\"data\":{\"id\":null}}")",
         R"({"code":"OK","data":{"id":null}})", ""},
        {R"("status":502,"body_file":"error.html")", htmlPage, ""},
        {R"("body":"")", "", ""},
        {R"("close_without_answer":true)", "", emptyReply},
        {R"("body_file":"user_info.json","cut_body_at":10)", "", cutShort(buffUserInfo, 10)},
        {R"("redirect_to":"/account/api/user/info")", "", redirectLoop},
    };
    for (const Case& c : cases) {
        SiteRun run(R"([{"site":"buff","path":"/account/api/user/info",)" + c.route + "}]",
                    {{"error.html", htmlPage}});
        const ChildResult child = withCookies(run).go();
        const std::string error =
            exchangeError(run.fake->endpoints.buffOrigin + "/account/api/user/info", c.reason);
        EXPECT_EQ(child.exitCode, 0) << c.route;
        EXPECT_EQ(outputFrom(child.out, buffFailure),
                  buffFailure + (error.empty() ? c.body : error) + "\n" + exitPrompt)
            << c.route;
        EXPECT_EQ(eventLine(run.runLog(), "buffID is empty"),
                  expectedEvent(c.body, "buffID is empty", error))
            << c.route;
    }
}

TEST(AccountChecksRun, BuffAccountLine) {
    struct Case {
        const char* answer;
        const char* line;
    };
    const Case cases[] = {
        {R"({"data":{"id":1234,"nickname":"昵称一","mobile":"138"}})",
         "buff账号信息 昵称: 昵称一 手机号: 138\n"},
        {R"({"data":{"id":"U1","mobile":"138"}})", "buff账号信息 昵称:  手机号: 138\n"},
        {R"({"data":{"id":"U1","nickname":7,"mobile":null}})", "buff账号信息 昵称:  手机号: \n"},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{"user_info.json", c.answer}});
        const ChildResult child = withCookies(run).go();
        EXPECT_NE(child.out.find(c.line), std::string::npos) << c.answer << child.out;
        EXPECT_EQ(child.out.find("获取不到账号ID"), std::string::npos) << c.answer;
    }
}

TEST(AccountChecksRun, SiteTextsReachTheConsoleWithControlsWrittenOut) {
    // runLog keeps the text as received, JSON-escaped as every event is.
    struct Case {
        std::string answer;
        std::string line;   // on the console
        std::string logged; // in runLog, "" for no event
    };
    const Case cases[] = {
        {R"({"data":{"id":"U1","nickname":"\u001b]0;pwned\u0007\u001b[2J","mobile":"1\u009b"}})",
         "buff账号信息 昵称: \\x1b]0;pwned\\x07\\x1b[2J 手机号: 1\\u009b\n", ""},
        {"<h1>\x1b[2Jgone</h1>\r\n", buffFailure + "<h1>\\x1b[2Jgone</h1>\\x0d\n",
         R"("resp":"<h1>\u001b[2Jgone</h1>\r\n")"},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{"user_info.json", c.answer}});
        const ChildResult child = withCookies(run).go();
        EXPECT_NE(child.out.find(c.line), std::string::npos) << c.line << child.out;
        EXPECT_EQ(child.out.find('\x1b'), std::string::npos) << child.out;
        EXPECT_NE(run.runLog().find(c.logged), std::string::npos) << c.logged;
    }
}

const std::string steamFailure = "获取不到账号名或Steam Web API Key，请检查代理或重试执行程序，"
                                 "如果无效，请重新导出steam cookies";

std::string steamPage(const std::string& names, const std::string& paragraph) {
    return "<html><body>" + names + "<div id=\"bodyContents_ex\"><p>" + paragraph +
           "</p></div></body></html>";
}

TEST(AccountChecksRun, SteamPagesWithoutAnAccountNameOrAKey) {
    const std::string login = R"(<span class="persona online">login</span>)";
    std::string randomBytes(65536, '\0');
    for (std::size_t i = 0; i < randomBytes.size(); ++i)
        randomBytes[i] = static_cast<char>((i * 2654435761u) >> 7);
    struct Case {
        std::string route;  // the key page route's answer members
        std::string page;   // "apikey.html"
        std::string logged; // the page as the event shows it
        std::string reason; // why the exchange failed, shown after the message
    };
    const Case cases[] = {
        {R"("body_file":"apikey.html")", steamPage(login, "Key 0123456789"),
         steamPage(login, "Key 0123456789"), ""},
        {R"("body_file":"apikey.html")", steamPage(login, "Key: 01234567: 89"),
         steamPage(login, "Key: 01234567: 89"), ""},
        {R"("body_file":"apikey.html")",
         steamPage(R"(<span class="persona online extra">login</span>)", "Key: " + steamKey),
         steamPage(R"(<span class="persona online extra">login</span>)", "Key: " + maskedSteamKey),
         ""},
        {R"("body_file":"apikey.html")",
         steamPage("<script>key='" + steamKey + "'</script>", "Key: " + steamKey),
         steamPage("<script>key='" + maskedSteamKey + "'</script>", "Key: " + maskedSteamKey), ""},
        {R"("body_file":"apikey.html")", randomBytes, randomBytes, ""},
        {R"("body_file":"apikey.html")", "", "", ""},
        {R"("close_without_answer":true)", steamKeyPage, "", emptyReply},
        {R"("body_file":"apikey.html","cut_body_at":200)", steamKeyPage, "",
         cutShort(steamKeyPage, 200)},
        {R"("redirect_to":"/dev/apikey")", steamKeyPage, "", redirectLoop},
    };
    for (const Case& c : cases) {
        SiteRun run(
            R"([{"site":"buff","path":"/account/api/user/info","body_file":"user_info.json"},
                        {"site":"community","path":"/dev/apikey",)" +
                c.route + "}]",
            {{"apikey.html", c.page}});
        const ChildResult child = withCookies(run).go();
        const std::string label = c.route + " " + c.page.substr(0, 120);
        const std::string error =
            exchangeError(run.fake->endpoints.steamCommunityOrigin + "/dev/apikey", c.reason);
        const std::string cause = error.empty() ? "" : "，错误消息:" + error;
        EXPECT_EQ(child.exitCode, 0) << label;
        EXPECT_EQ(outputFrom(child.out, "获取不到账号名"), steamFailure + cause + "\n" + exitPrompt)
            << label;
        EXPECT_EQ(eventLine(run.runLog(), "steamID is empty"),
                  expectedEvent(c.logged, "steamID is empty", error))
            << label;
        EXPECT_EQ(run.runLog().find(steamKey), std::string::npos) << label;
    }
}

TEST(AccountChecksRun, AFailedSteamPageShowsNoSpellingOfTheLoginCookie) {
    // Steam's login cookie joins the account's id and a token with "||", exported as "%7C%7C".
    const std::string id = "76561198012345678";
    const std::string token = "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln-bmF0/dXJl";
    const std::string cookies =
        R"([{"domain":"steamcommunity.localhost","name":"sessionid","value":"sid","path":"/"},
            {"domain":"steamcommunity.localhost","name":"steamLoginSecure","value":")" +
        id + "%7C%7C" + token + R"(","path":"/"}])";
    const std::string maskedId = std::string(13, '*') + "5678";
    const std::string maskedToken = std::string(50, '*') + "dXJl";
    struct Case {
        std::string spelled; // in the page's script
        std::string logged;
    };
    const Case cases[] = {
        {id + "%7C%7C" + token, std::string(73, '*') + "dXJl"},
        {id + "||" + token, std::string(69, '*') + "dXJl"},
        {"g_steamID = '" + id + "'", "g_steamID = '" + maskedId + "'"},
        {"'" + token + "'", "'" + maskedToken + "'"},
        {R"({"t":"eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln\u002dbmF0\/dXJl"})",
         R"({"t":")" + maskedToken + R"("})"},
    };
    for (const Case& c : cases) {
        const std::string page = steamPage("<script>" + c.spelled + "</script>", "Register a key");
        SiteRun run(accountRoutes, {{"apikey.html", page}});
        run.write("cookies_buff.txt", buffCookieFile);
        run.write("cookies_steam.txt", cookies);
        const ChildResult child = run.go();
        EXPECT_EQ(outputFrom(child.out, "获取不到账号名"), steamFailure + "\n" + exitPrompt)
            << c.spelled;
        EXPECT_EQ(eventLine(run.runLog(), "steamID is empty"),
                  expectedEvent(steamPage("<script>" + c.logged + "</script>", "Register a key"),
                                "steamID is empty"))
            << c.spelled;
    }
}

// The sites echo a cookie with its percent escapes in the other letter case, or run a secret into
// the next one: the console and runLog show each of them masked whole.
TEST(AccountChecksRun, SecretsInOtherSpellingsOrOverlappingStayMasked) {
    const std::string buffSession = "1-AbCdEfGh%2FiJkLmN%3D%3D";
    const std::string id = "76561198012345678";
    const std::string token = "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln-bmF0/dXJl";
    const std::string sessionID = "89ABCDEFa1b2c3d4e5f6"; // begins with the key's last 8
    const std::string buffCookies =
        R"([{"domain":".fake163.localhost","name":"session","value":")" + buffSession + R"("}])";
    const std::string steamCookies =
        R"([{"domain":"steamcommunity.localhost","name":"sessionid","value":")" + sessionID +
        R"("},{"domain":"steamcommunity.localhost","name":"steamLoginSecure","value":")" + id +
        "%7C%7C" + token + R"("}])";
    const std::string nameless = R"(<span class="persona online"></span>)";
    struct Case {
        const char* page;
        std::string answer;
        std::string shown; // the answer as the console and the event show it
    };
    const Case cases[] = {
        {"user_info.json", R"({"code":"Login Required","msg":"1-AbCdEfGh%2fiJkLmN%3d%3d"})",
         R"({"code":"Login Required","msg":")" + std::string(21, '*') + R"(d%3d"})"},
        {"apikey.html", steamPage(nameless + "<script>" + id + "%7c%7c" + token + "</script>", ""),
         steamPage(nameless + "<script>" + std::string(73, '*') + "dXJl</script>", "")},
        {"apikey.html",
         steamPage(nameless + "<script>k='" + steamKey + "a1b2c3d4e5f6'</script>",
                   "Key: " + steamKey),
         steamPage(nameless + "<script>k='" + std::string(40, '*') + "e5f6'</script>",
                   "Key: " + maskedSteamKey)},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{c.page, c.answer}});
        run.write("cookies_buff.txt", buffCookies);
        run.write("cookies_steam.txt", steamCookies);
        const ChildResult child = run.go();
        const bool buff = c.page == std::string("user_info.json");
        const std::string event = buff ? "buffID is empty" : "steamID is empty";
        EXPECT_EQ(eventLine(run.runLog(), event), expectedEvent(c.shown, event)) << c.answer;
        if (buff) {
            EXPECT_EQ(outputFrom(child.out, buffFailure),
                      buffFailure + c.shown + "\n" + exitPrompt);
        }
        for (const std::string& clear : {std::string("iJkLmN"), id, token.substr(20), sessionID})
            EXPECT_EQ((child.out + run.runLog()).find(clear), std::string::npos) << c.answer;
    }
}

TEST(AccountChecksRun, SteamAccountLineShowsTheKeyMaskedOnly) {
    const std::string page =
        steamPage(R"(<span id="account_pulldown"> 昵称 </span><span class="persona online">
                     login</span>)",
                  "Key: " + steamKey);
    const std::string withoutNickname =
        steamPage(R"(<span class="persona online">login</span>)", "Key: " + steamKey);
    struct Case {
        std::string page;
        std::string line;
    };
    const Case cases[] = {
        {page, "steam账号信息 昵称: 昵称 账号名: login Steam Web API Key: " + maskedSteamKey},
        {withoutNickname,
         "steam账号信息 昵称:  账号名: login Steam Web API Key: " + maskedSteamKey},
        {steamKeyPage,
         "steam账号信息 昵称: steamNick 账号名: steamLogin Steam Web API Key: " + maskedSteamKey},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{"apikey.html", c.page}});
        const ChildResult child = withCookies(run).go();
        EXPECT_NE(child.out.find(c.line + "\n"), std::string::npos) << child.out;
        EXPECT_EQ(child.out.find(steamKey), std::string::npos);
        EXPECT_EQ(run.runLog().find(steamKey), std::string::npos);
        EXPECT_EQ(run.crashLog().find(steamKey), std::string::npos);
    }
}

TEST(AccountChecks, ShownBodiesAreMaskedAndCutAfter64KiB) {
    const std::string kib64(65536, 'x');
    const std::string key = "0123456789abcdef0123456789ABCDEF";
    struct Case {
        std::string body;
        std::string shown;
    };
    const Case cases[] = {
        {"<html>error</html>", "<html>error</html>"},
        {kib64, kib64},
        {kib64 + "b", kib64 + "...(内容过长，共65537字节，只显示开头64KiB)"},
        // Never half a character.
        {kib64.substr(1) + "卡", kib64.substr(1) + "...(内容过长，共65538字节，只显示开头64KiB)"},
        // A key's shape is masked wherever it stands, and before the cut.
        {"key=" + key + "&", "key=****************************CDEF&"},
        {kib64.substr(32) + key, kib64.substr(32) + "****************************CDEF"},
        {kib64.substr(20) + key,
         kib64.substr(20) + std::string(20, '*') + "...(内容过长，共65548字节，只显示开头64KiB)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownBody(c.body), c.shown) << c.body.substr(0, 40);
}

TEST(AccountChecksRun, LongAnswersAreShownAndLoggedUpTo64KiB) {
    std::string longPage = "<html><body>";
    while (longPage.size() < 300'000)
        longPage += "<p>服务暂时不可用 Service unavailable</p>\n";
    std::size_t cut = 65536;
    while ((static_cast<unsigned char>(longPage[cut]) & 0xC0) == 0x80)
        --cut;
    const std::string shown = longPage.substr(0, cut) + "...(内容过长，共" +
                              std::to_string(longPage.size()) + "字节，只显示开头64KiB)";
    struct Case {
        const char* page; // the body file answering the check
        const char* event;
        std::string console;
    };
    const Case cases[] = {
        {"user_info.json", "buffID is empty", buffFailure + shown + "\n"},
        {"apikey.html", "steamID is empty", steamFailure + "\n"},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{c.page, longPage}});
        const ChildResult child = withCookies(run).go();
        EXPECT_EQ(outputFrom(child.out, c.console.substr(0, 9)), c.console + exitPrompt) << c.event;
        EXPECT_EQ(eventLine(run.runLog(), c.event), expectedEvent(shown, c.event)) << c.event;
    }
}

// Account pages embed the session cookie's value, and a key paragraph that does not split leaves
// the key unknown: neither may be shown or logged in the clear.
TEST(AccountChecksRun, CookieValuesAndKeyShapesNeverReachTheLogs) {
    const std::string buffSession = "1-abcdEFGHijklMNOP2045678901";
    const std::string steamSession = "7a1b2c3d4e5f60718293a4b5";
    const std::string unparsedKey = "89ABCDEF0123456789ABCDEF01234567";
    const std::string buffCookies =
        R"([{"domain":".fake163.localhost","name":"session","value":")" + buffSession +
        R"("},{"domain":".fake163.localhost",)"
        R"("name":"short","value":"s123456"}])";
    const std::string steamCookies =
        R"([{"domain":"steamcommunity.localhost","name":"sessionid","value":")" + steamSession +
        R"("}])";
    const std::string steamAnswer =
        "<html><script>g_sessionID = \"" + steamSession + "\";</script>" +
        R"(<span class="persona online">login</span><div id="bodyContents_ex"><p>Key：)" +
        unparsedKey + "</p></div></html>";
    struct Case {
        const char* page;
        std::string answer;
        std::string shown; // what the event shows of the answer
    };
    const Case cases[] = {
        {"user_info.json",
         R"({"code":"Login Required","session":")" + buffSession + R"(","other":"s123456"})",
         R"({"code":"Login Required","session":"************************8901","other":"s123456"})"},
        {"apikey.html", steamAnswer,
         "<html><script>g_sessionID = \"********************a4b5\";</script>" +
             std::string(R"(<span class="persona online">login</span>)") +
             R"(<div id="bodyContents_ex"><p>Key：****************************4567</p></div></html>)"},
    };
    for (const Case& c : cases) {
        SiteRun run(accountRoutes, {{c.page, c.answer}});
        run.write("cookies_buff.txt", buffCookies);
        run.write("cookies_steam.txt", steamCookies);
        const ChildResult child = run.go();
        const std::string event =
            c.page == std::string("user_info.json") ? "buffID is empty" : "steamID is empty";
        EXPECT_EQ(eventLine(run.runLog(), event), expectedEvent(c.shown, event)) << c.page;
        for (const std::string& secret : {buffSession, steamSession, unparsedKey}) {
            EXPECT_EQ(child.out.find(secret), std::string::npos) << c.page;
            EXPECT_EQ(run.runLog().find(secret), std::string::npos) << c.page;
            EXPECT_EQ(run.crashLog().find(secret), std::string::npos) << c.page;
        }
    }
}

TEST(AccountChecksRun, EachCheckSendsItsOwnHeaderSet) {
    SiteRun run;
    withCookies(run).go();
    const auto buff = run.fake->requestsTo("buff");
    const auto community = run.fake->requestsTo("community");
    ASSERT_FALSE(buff.empty());
    ASSERT_FALSE(community.empty());
    EXPECT_EQ(buff[0].target, "/account/api/user/info");
    EXPECT_EQ(buff[0].header("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(buff[0].header("Cookie"), "session=s1");
    EXPECT_EQ(community[0].target, "/dev/apikey");
    EXPECT_EQ(community[0].header("Origin"), run.fake->endpoints.steamCommunityOrigin);
    EXPECT_FALSE(community[0].has("X-Requested-With"));
    EXPECT_EQ(community[0].header("Cookie"), "sessionid=sid");
}

} // namespace

} // namespace skinledger
