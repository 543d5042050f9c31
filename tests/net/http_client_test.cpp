// The GET exchange against the loopback fake sites: what goes on the wire, redirects, retries,
// failures, HTTPS with a throwaway CA and HTTP/2.
#include "net/http_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "sessions/header_sets.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

namespace {

const std::string scenarioDir = SKINLEDGER_TESTS_DIR "/fixtures/fake_sites/http_client";

// The header names in lower case and sorted: neither letter case nor order carries meaning.
std::vector<std::string> headerNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    for (auto [name, value] : request.headers) {
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// An exchange as the tests look at it: the body, empty when it failed, and the error's text,
// empty when an answer came.
struct Outcome {
    std::string body;
    std::string error;
};

Outcome outcomeOf(const OrError<Response>& answer) {
    if (const Error* failed = errorOf(answer))
        return {.error = describe(*failed)};
    return {.body = std::get<Response>(answer).body};
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { clearProxyEnvironment(); }

    FakeSites fake{{.scenario = scenarioDir}};
    HttpClient client = makeClient(fake.clientSettings());
    std::string buff(const std::string& pathAndQuery) const {
        return fake.endpoints.buffOrigin + pathAndQuery;
    }
};

TEST_F(HttpClientTest, PlainRequestCarriesOnlyWhatTheClientAdds) {
    putFileCookie(client.jar, fake.endpoints.buffOrigin, "", "session", "abc", "/");
    const Outcome response = outcomeOf(get(client, buff("/plain")));

    EXPECT_EQ(response.body, "plain body");
    EXPECT_EQ(response.error, "");
    auto requests = fake.requestsTo("buff");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/plain");
    EXPECT_EQ(headerNames(requests[0]),
              (std::vector<std::string>{"accept-encoding", "cookie", "host", "user-agent"}));
    EXPECT_TRUE(requests[0].header("User-Agent").starts_with("skinledger/"));
    EXPECT_EQ(requests[0].header("Accept-Encoding"), "gzip");
    EXPECT_EQ(requests[0].header("Cookie"), "session=abc");
}

TEST_F(HttpClientTest, WithoutCookiesNoCookieHeaderIsSent) {
    (void)get(client, buff("/plain"));
    EXPECT_EQ(headerNames(fake.requests().at(0)),
              (std::vector<std::string>{"accept-encoding", "host", "user-agent"}));
}

TEST_F(HttpClientTest, HeaderSetsAreSentAsTheyStandAndReplaceTheDefaults) {
    struct Case {
        const char* name;
        HeaderSet headers;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"buff", makeBuffHeaders(fake.endpoints), {}},
        {"steam", makeSteamHeaders(fake.endpoints), {"referer", "x-requested-with"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient fresh = makeClient(fake.clientSettings());
        const auto before = fake.requests().size();
        (void)get(fresh, buff("/account/api/user/info"), &c.headers);
        RecordedRequest request = fake.requests().at(before);
        for (const auto& [name, value] : c.headers)
            EXPECT_EQ(request.header(name), value) << name;
        for (const auto& name : c.absent)
            EXPECT_FALSE(request.has(name)) << name;
        EXPECT_EQ(request.header("Accept-Encoding"), "gzip");
        auto names = headerNames(request);
        EXPECT_EQ(std::count(names.begin(), names.end(), "user-agent"), 1);
        EXPECT_EQ(std::count(names.begin(), names.end(), "accept"), 1);
        // Host, Accept-Encoding and the set's own entries; nothing more.
        EXPECT_EQ(request.headers.size(), c.headers.size() + 2);
    }
}

TEST_F(HttpClientTest, CookiesGoByDomainAndPathLongerPathsFirst) {
    const std::string origin = fake.endpoints.buffOrigin;
    putFileCookie(client.jar, origin, ".fake163.localhost", "parent", "1", "");
    putFileCookie(client.jar, origin, "", "hostOnly", "2", "/");
    putFileCookie(client.jar, origin, "buff.fake163.localhost", "market", "3", "/market");
    putFileCookie(client.jar, origin, "other.fake163.localhost", "foreign", "4", "/");
    putFileCookie(client.jar, origin, "", "deep", "5", "/market/sell_order");
    putFileCookie(client.jar, origin, "FAKE163.localhost", "parent", "6", "/");

    struct Case {
        std::string url;
        std::string cookie;
    };
    const Case cases[] = {
        {buff("/market/sell_order/history?page_num=1"), "deep=5; market=3; parent=6; hostOnly=2"},
        {buff("/account/api/user/info"), "parent=6; hostOnly=2"},
        {fake.endpoints.steamCommunityOrigin + "/market/myhistory/render/", ""},
    };
    for (const Case& c : cases) {
        const auto before = fake.requests().size();
        (void)get(client, c.url);
        EXPECT_EQ(fake.requests().at(before).header("Cookie"), c.cookie) << c.url;
    }
}

TEST_F(HttpClientTest, CookieSetByARedirectIsSentOnTheNextHop) {
    const Outcome response = outcomeOf(get(client, buff("/login")));
    EXPECT_EQ(response.body, "landed");
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].has("Cookie"));
    EXPECT_EQ(requests[1].target, "/landing");
    EXPECT_EQ(requests[1].header("Cookie"), "hop=set-by-redirect");
    (void)get(client, buff("/plain"));
    EXPECT_EQ(fake.requests().at(2).header("Cookie"), "hop=set-by-redirect");
}

TEST_F(HttpClientTest, AtMostTenRequestsPerExchange) {
    struct Case {
        const char* path;
        std::string body;
        bool fails;
        std::size_t requests;
    };
    const Case cases[] = {
        {"/hops9", "end of 9", false, 10},
        {"/hops10", "", true, 10},
        {"/loop", "", true, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpClient fresh = makeClient(fake.clientSettings());
        const auto before = fake.requests().size();
        const Outcome response = outcomeOf(get(fresh, buff(c.path)));
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(!response.error.empty(), c.fails) << response.error;
        EXPECT_EQ(fake.requests().size() - before, c.requests);
    }
}

TEST_F(HttpClientTest, RetriesOnlyTransportFailuresAFixedPauseApart) {
    struct Case {
        const char* path;
        std::optional<int> retries;
        std::string body;
        bool fails;
        std::size_t attempts;
    };
    const Case cases[] = {
        {"/always-closes", 3, "", true, 4},
        {"/fails-twice", 3, "third time", false, 3},
        {"/always-closes", std::nullopt, "", true, 1},
        {"/server-error", 3, "", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh client each time: curl silently repeats a request once when a reused
        // connection turns out closed, which would blur the count of attempts.
        HttpClient fresh = makeClient(fake.clientSettings());
        const auto before = fake.requests().size();
        const Outcome response = outcomeOf(get(fresh, buff(c.path), nullptr, c.retries));
        if (!c.body.empty()) {
            EXPECT_EQ(response.body, c.body);
        }
        EXPECT_EQ(!response.error.empty(), c.fails) << response.error;
        auto requests = fake.requests();
        ASSERT_EQ(requests.size() - before, c.attempts);
        for (std::size_t i = before + 1; i < requests.size(); ++i)
            EXPECT_GE(requests[i].time - requests[i - 1].time, 0.1);
    }
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotFailures) {
    const std::string page = "<html><head><title>500 Internal Server Error</title></head>"
                             "<body><h1>Server Error</h1></body></html>\n";
    for (const char* path : {"/server-error", "/not-found"}) {
        const Outcome response = outcomeOf(get(client, buff(path)));
        EXPECT_EQ(response.body, page) << path;
        EXPECT_EQ(response.error, "") << path;
    }
}

// The status of the answer that ended the exchange, after any redirects.
TEST_F(HttpClientTest, TheAnswerCarriesItsFinalStatus) {
    struct Case {
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"/plain", 200},        {"/server-error", 500}, {"/not-found", 404},
        {"/rate-limited", 429}, {"/login", 200},
    };
    for (const Case& c : cases) {
        const OrError<Response> answer = get(client, buff(c.path));
        ASSERT_FALSE(errorOf(answer)) << c.path;
        EXPECT_EQ(std::get<Response>(answer).status, c.status) << c.path;
    }
}

TEST_F(HttpClientTest, FailuresGiveAnEmptyBodyAndNameTheAddress) {
    struct Case {
        std::string url;
    };
    ClientSettings settings = fake.clientSettings();
    settings.exchangeLimit = std::chrono::milliseconds(500);
    HttpClient impatient = makeClient(settings);
    const Case cases[] = {
        {buff("/cut")},
        {buff("/always-closes")},
        {buff("/slow")},
        // Each hop is quick enough on its own; the limit holds for the whole exchange.
        {buff("/slow-hops")},
        // Nothing listens on port 9 of the loopback address.
        {"http://127.0.0.1:9/nothing"},
    };
    for (const Case& c : cases) {
        const Outcome response = outcomeOf(get(impatient, c.url));
        EXPECT_EQ(response.body, "") << c.url;
        // A failing hop names its own address: the first one, or one of the form "<first>?hop=k".
        EXPECT_TRUE(response.error.starts_with("GET " + c.url)) << response.error;
    }
}

// curl refuses a header line over 100 KiB with the code it gives for memory the machine refused:
// a site's doing, which fails the exchange instead of passing for memory running out.
TEST(HttpClientAnswer, AHeaderLineLargerThanCurlTakesFailsTheExchange) {
    clearProxyEnvironment();
    TempDir scenario;
    writeTextFile(
        scenario.file("scenario.json"),
        scenarioOver(scenarioDir, {R"({"site": "buff", "path": "/giant-header", )"
                                   R"("headers": [["X-Giant", ")" +
                                   std::string(150 * 1024, 'a') + R"("]], "body": "after"})"}));
    FakeSites fake({.scenario = scenario.path});
    HttpClient client = makeClient(fake.clientSettings());
    const std::string url = fake.endpoints.buffOrigin + "/giant-header";
    Outcome response;
    ASSERT_NO_THROW(response = outcomeOf(get(client, url)));
    EXPECT_EQ(response.body, "");
    EXPECT_EQ(response.error,
              "GET " + url +
                  ": a part of the answer larger than curl takes (a header line over "
                  "100 KiB)");
    // The client goes on to the next exchange as before.
    EXPECT_EQ(outcomeOf(get(client, fake.endpoints.buffOrigin + "/plain")).body, "plain body");
}

TEST_F(HttpClientTest, GzipBodiesAreDecoded) {
    const Outcome response = outcomeOf(get(client, buff("/gzipped")));
    EXPECT_EQ(response.body, "a gzip-coded body");
    EXPECT_EQ(response.error, "");
}

TEST_F(HttpClientTest, ConnectionsAreKeptForTheNextRequest) {
    for (int i = 0; i < 3; ++i)
        (void)get(client, buff("/plain"));
    auto requests = fake.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].peerPort, requests[0].peerPort);
    EXPECT_EQ(requests[2].peerPort, requests[0].peerPort);
}

// A body is held whole in memory: past 64 MiB after decoding, a gzip bomb or an endless page
// fails the exchange instead of exhausting the memory.
TEST(HttpClientBody, AnAnswerLargerThan64MiBOnceDecodedFails) {
    constexpr std::size_t mib64 = 64 * 1024 * 1024;
    struct Case {
        std::size_t zeros;
        bool gzip;
        bool fits;
    };
    const Case cases[] = {{mib64, true, true}, {mib64 + 1, true, false}, {mib64 + 1, false, false}};
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("scenario.json"), R"({"routes":[{"path":"/bomb","body_zeros":)" +
                                                     std::to_string(c.zeros) + R"(,"gzip":)" +
                                                     (c.gzip ? "true" : "false") + "}]}");
        FakeSites fake({.scenario = dir.path});
        HttpClient client = makeClient(fake.clientSettings());
        const std::string url = fake.endpoints.buffOrigin + "/bomb";
        const Outcome response = outcomeOf(get(client, url));
        // Sizes only: a failure message must not print 64 MiB.
        if (c.fits) {
            EXPECT_EQ(response.error, "");
            EXPECT_EQ(response.body.size(), c.zeros);
            EXPECT_EQ(response.body.find_first_not_of('\0'), std::string::npos);
        } else {
            EXPECT_EQ(response.error, "GET " + url + ": answer too large, more than 64 MiB");
            EXPECT_EQ(response.body.size(), 0u);
        }
    }
}

TEST(HttpClientTls, VerifiesTheServerAgainstTheGivenAuthority) {
    clearProxyEnvironment();
    FakeSites fake({.scenario = scenarioDir, .tls = true});
    HttpClient trusting = makeClient(fake.clientSettings());
    putFileCookie(trusting.jar, fake.endpoints.buffOrigin, "", "session", "abc", "/");
    const Outcome response = outcomeOf(get(trusting, fake.endpoints.buffOrigin + "/plain"));
    EXPECT_EQ(response.body, "plain body");
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(fake.requests().at(0).header("Cookie"), "session=abc");

    ClientSettings systemRoots = fake.clientSettings();
    systemRoots.caFile.clear();
    HttpClient untrusting = makeClient(systemRoots);
    const std::string url = fake.endpoints.buffOrigin + "/plain";
    const Outcome refused = outcomeOf(get(untrusting, url));
    EXPECT_EQ(refused.body, "");
    EXPECT_TRUE(refused.error.starts_with("GET " + url + ": ")) << refused.error;
    EXPECT_EQ(fake.requests().size(), 1u);
}

TEST(HttpClientTls, SpeaksHttp2WhenTheServerSelectsIt) {
    clearProxyEnvironment();
    FakeSites fake({.scenario = scenarioDir, .h2Docs = scenarioDir + "/h2"});
    HttpClient client = makeClient(fake.clientSettings());
    putFileCookie(client.jar, fake.h2Origin, "", "session", "over-h2", "/");
    const Outcome response = outcomeOf(get(client, fake.h2Origin + "/page.txt"));
    EXPECT_EQ(response.body, "served over h2\n");
    EXPECT_EQ(response.error, "");
    // nghttpd speaks nothing but HTTP/2; its log shows the header fields as received.
    std::string log = fake.h2Log();
    EXPECT_NE(log.find("accept-encoding: gzip"), std::string::npos) << log;
    EXPECT_NE(log.find("cookie: session=over-h2"), std::string::npos) << log;
    EXPECT_EQ(log.find("accept: "), std::string::npos) << log;
}

} // namespace

} // namespace skinledger
