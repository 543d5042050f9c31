// Scenarios on top of others: a scenario that names a base serves the base's routes and files
// with its own differences over them, however many bases lie below it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "net/http_client.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

namespace {

// The answer's body, or the failure's text.
std::string bodyOf(const OrError<Response>& answer) {
    if (const Error* failed = errorOf(answer))
        return "failed: " + describe(*failed);
    return std::get<Response>(answer).body;
}

std::string route(const char* site, const char* path, const std::string& answer) {
    return std::string("{\"site\": \"") + site + "\", \"path\": \"" + path + "\", " + answer + "}";
}

TEST(FakeSitesScenario, AScenarioOnTopOfAnotherServesItsDifferencesOverTheBase) {
    clearProxyEnvironment();
    TempDir base, over, top;
    writeTextFile(base.file("a.txt"), "base a");
    writeTextFile(base.file("b.txt"), "base b");
    writeTextFile(base.file("scenario.json"),
                  "{\"routes\": [" + route("buff", "/a", R"("body_file": "a.txt")") + ",\n" +
                      route("buff", "/b", R"("body_file": "b.txt")") + ",\n" +
                      route("buff", "/once", R"("max_hits": 1, "body": "base once")") + ",\n" +
                      route("api", "/c?x=1", R"("body": "base c")") + ",\n" +
                      route("buff", "/f", R"("body": "base f")") + "]}");
    // Its own a.txt, the route of /b replaced, /once answering twice, one route of its own and
    // one for any site, which goes before the base's route of the same path.
    writeTextFile(over.file("a.txt"), "over a");
    writeTextFile(over.file("scenario.json"),
                  scenarioOver(base.path, {route("buff", "/b", R"("body": "over b")"),
                                           route("buff", "/once", R"("max_hits": 2, "body": "o")"),
                                           route("community", "/d", R"("body_file": "b.txt")"),
                                           route("*", "/f", R"("body": "any f")")}));
    writeTextFile(top.file("scenario.json"),
                  scenarioOver(over.path, {route("api", "/c?x=1", R"("body": "top c")")}));
    struct Case {
        const std::string* scenario;
        const char* site;
        const char* target;
        const char* body; // "" when answered with 404
    };
    const Case cases[] = {
        {&over.path, "buff", "/a", "over a"},    {&over.path, "buff", "/b", "over b"},
        {&over.path, "api", "/c?x=1", "base c"}, {&over.path, "community", "/d", "base b"},
        {&over.path, "buff", "/f", "any f"},     {&over.path, "api", "/c?x=2", ""},
        {&top.path, "buff", "/a", "over a"},     {&top.path, "buff", "/b", "over b"},
        {&top.path, "api", "/c?x=1", "top c"},   {&base.path, "buff", "/a", "base a"},
        {&base.path, "buff", "/f", "base f"},
    };
    for (const Case& c : cases) {
        FakeSites fake({.scenario = *c.scenario});
        HttpClient client = makeClient(fake.clientSettings());
        const std::string origin = std::string(c.site) == "buff" ? fake.endpoints.buffOrigin
                                   : std::string(c.site) == "api"
                                       ? fake.endpoints.steamApiOrigin
                                       : fake.endpoints.steamCommunityOrigin;
        const std::string body = bodyOf(get(client, origin + c.target));
        if (*c.body != '\0')
            EXPECT_EQ(body, c.body) << *c.scenario << " " << c.target;
        else
            EXPECT_TRUE(body.starts_with("no route")) << c.target << ": " << body;
    }
    FakeSites fake({.scenario = over.path});
    HttpClient client = makeClient(fake.clientSettings());
    for (const char* body : {"o", "o"})
        EXPECT_EQ(bodyOf(get(client, fake.endpoints.buffOrigin + "/once")), body);
    EXPECT_TRUE(bodyOf(get(client, fake.endpoints.buffOrigin + "/once")).starts_with("no route"));
}

TEST(FakeSitesScenario, AScenarioOnTopOfItselfDoesNotStart) {
    TempDir first, second;
    writeTextFile(first.file("scenario.json"), scenarioOver(second.path, {}));
    writeTextFile(second.file("scenario.json"), scenarioOver(first.path, {}));
    EXPECT_THROW(FakeSites({.scenario = first.path}), std::runtime_error);
}

} // namespace

} // namespace skinledger
