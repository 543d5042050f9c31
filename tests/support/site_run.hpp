// A child run of the test program against the loopback fake sites: a valid config.txt, the cookie
// exports the test writes, and a scenario of the test's own; the output, runLog and crash.log are
// read back afterwards.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/isolated_run.hpp"

namespace skinledger {

// A BUFF answer and a Steam API key page that pass the account checks.
inline const std::string buffUserInfo =
    R"({"code":"OK","data":{"id":"U1234","nickname":"nick","mobile":"138****0000"}})";
inline const std::string steamKeyPage = R"(<html><body>
<span id="account_pulldown">steamNick</span><span class="persona online">steamLogin</span>
<div id="bodyContents_ex"><h2>Your Steam Web API Key</h2>
<p>Key: 0123456789ABCDEF0123456789ABCDEF</p><p>Domain: localhost</p></div></body></html>)";
inline const std::string steamKey = "0123456789ABCDEF0123456789ABCDEF";
inline const std::string maskedSteamKey = "****************************CDEF";

inline const std::string buffCookieFile =
    R"([{"domain":".fake163.localhost","name":"session","value":"s1","path":"/"}])";
inline const std::string steamCookieFile =
    R"([{"domain":"steamcommunity.localhost","name":"sessionid","value":"sid","path":"/"}])";

inline const std::string exitPrompt = "请按任意键退出(此操作会同时关闭程序)\n";

// Routes that answer both account checks from the body files "user_info.json" and "apikey.html".
inline const std::string accountRoutes =
    R"([{"site":"buff","path":"/account/api/user/info","body_file":"user_info.json"},
        {"site":"community","path":"/dev/apikey","body_file":"apikey.html"}])";

using BodyFiles = std::vector<std::pair<std::string, std::string>>;

struct SiteRun {
    // routes: the JSON array of the scenario's routes; bodies: files for their "body_file", next
    // to "user_info.json" and "apikey.html" that pass the account checks (a body of the same name
    // replaces them).
    explicit SiteRun(const std::string& routes = accountRoutes, const BodyFiles& bodies = {})
        : run(SKINLEDGER_TESTABLE_EXE) {
        writeTextFile(scenario.file("user_info.json"), buffUserInfo);
        writeTextFile(scenario.file("apikey.html"), steamKeyPage);
        for (const auto& [name, bytes] : bodies)
            writeTextFile(scenario.file(name), bytes);
        writeTextFile(scenario.file("scenario.json"), "{\"routes\": " + routes + "}");
        fake = std::make_unique<FakeSites>(FakeSitesOptions{.scenario = scenario.path});
        run.options.env = fake->childEnv();
        run.options.env.emplace_back("TMPDIR", run.temporary.path);
        run.options.input = "\n";
        writeTextFile(run.dir.file("config.txt"),
                      "exchangeRate: 6.5\ninterval: 0\nhttpProxy: 0\n"
                      "buffStart: \"2023-01-01 00:00:00\"\nbuffEnd: \"2023-12-31 00:00:00\"\n"
                      "steamStart: \"2022-01-01 00:00:00\"\n");
    }
    // A file in the run's working directory.
    void write(const std::string& name, const std::string& bytes) const {
        writeTextFile(run.dir.file(name), bytes);
    }
    ChildResult go() const { return run.run(); }
    std::string runLog() const { return readTextFile(run.runLog); }
    std::string crashLog() const { return readTextFile(run.dir.file("crash.log")); }

    TempDir scenario;
    IsolatedRun run;
    std::unique_ptr<FakeSites> fake;
};

// What the output holds after the start-up banner: everything from the first text given.
inline std::string outputFrom(const std::string& out, const std::string& first) {
    const std::size_t at = out.find(first);
    return at == std::string::npos ? "<" + first + "> not in: " + out : out.substr(at);
}

} // namespace skinledger
