// Runs tests/fake_sites/fake_sites.py as a child process and reads what it recorded.
#include "support/fake_sites.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <simdjson.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "support/child_process.hpp"

namespace skinledger {

namespace {

const char* const proxyVariables[] = {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",
                                      "ALL_PROXY",  "all_proxy",  "NO_PROXY",    "no_proxy"};

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Reads "name value" lines from the fake until "ready".
std::vector<std::pair<std::string, std::string>> readAnnouncement(int fd) {
    std::vector<std::pair<std::string, std::string>> lines;
    std::string pending;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            throw std::runtime_error("the fake sites did not start");
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line == "ready")
                return lines;
            std::size_t space = line.find(' ');
            lines.emplace_back(line.substr(0, space), line.substr(space + 1));
        }
    }
}

std::vector<std::string> splitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(',', start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    if (start < text.size())
        parts.push_back(text.substr(start));
    return parts;
}

std::string joinCommas(const std::vector<std::string>& parts) {
    std::string result;
    for (const auto& part : parts)
        result += (result.empty() ? "" : ",") + part;
    return result;
}

RecordedRequest readRecord(simdjson::dom::element entry) {
    RecordedRequest request;
    request.listener = std::string(std::string_view(entry["listener"]));
    request.site = std::string(std::string_view(entry["site"]));
    request.method = std::string(std::string_view(entry["method"]));
    request.target = std::string(std::string_view(entry["target"]));
    request.time = double(entry["time"]);
    request.peerPort = static_cast<int>(std::int64_t(entry["peer"]));
    for (simdjson::dom::element header : simdjson::dom::array(entry["headers"])) {
        simdjson::dom::array pair = header;
        request.headers.emplace_back(std::string(std::string_view(pair.at(0))),
                                     std::string(std::string_view(pair.at(1))));
    }
    return request;
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [present, value] : headers)
        if (lower(present) == lower(name))
            return value;
    return {};
}

bool RecordedRequest::has(const std::string& name) const {
    for (const auto& header : headers)
        if (lower(header.first) == lower(name))
            return true;
    return false;
}

FakeSites::FakeSites(const FakeSitesOptions& options) {
    char pattern[] = "/tmp/skinledger-fake-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    stateDir = pattern;
    std::vector<std::string> args{"/usr/bin/python3",
                                  "-I",
                                  "-S",
                                  std::string(SKINLEDGER_TESTS_DIR) + "/fake_sites/fake_sites.py",
                                  "--scenario",
                                  options.scenario,
                                  "--state",
                                  stateDir};
    if (options.tls)
        args.push_back("--tls");
    if (options.proxy)
        args.push_back("--proxy");
    if (!options.h2Docs.empty()) {
        args.push_back("--h2");
        args.push_back(options.h2Docs);
    }
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int control[2], announce[2];
    if (::pipe2(control, O_CLOEXEC) != 0 || ::pipe2(announce, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid = ::fork();
    if (pid == 0) {
        ::dup2(control[0], 0);
        ::dup2(announce[1], 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(control[0]);
    ::close(announce[1]);
    controlFd = control[1];
    std::vector<std::pair<std::string, std::string>> values;
    try {
        values = readAnnouncement(announce[0]);
    } catch (...) {
        ::close(announce[0]);
        stop();
        throw;
    }
    ::close(announce[0]);
    for (const auto& [name, value] : values) {
        if (name == "buff")
            endpoints.buffOrigin = value;
        else if (name == "community")
            endpoints.steamCommunityOrigin = value;
        else if (name == "api")
            endpoints.steamApiOrigin = value;
        else if (name == "buff_cookie_domain")
            endpoints.buffCookieDomain = value;
        else if (name == "steam_store_domain")
            endpoints.steamStoreDomain = value;
        else if (name == "proxy_probe_url")
            endpoints.proxyProbeUrl = value;
        else if (name == "ca")
            caFile = value;
        else if (name == "proxy_port")
            proxyPort = std::atoi(value.c_str());
        else if (name == "h2")
            h2Origin = value;
        else if (name == "resolve")
            resolve = splitCommas(value);
    }
}

FakeSites::~FakeSites() {
    stop();
}

void FakeSites::stop() {
    if (controlFd >= 0)
        ::close(controlFd);
    controlFd = -1;
    if (pid > 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
    std::error_code ignored;
    std::filesystem::remove_all(stateDir, ignored);
}

ClientSettings FakeSites::clientSettings() const {
    ClientSettings settings;
    settings.exchangeLimit = std::chrono::milliseconds(10000);
    settings.tlsHandshakeLimit = std::chrono::milliseconds(5000);
    settings.rateLimitWait = std::chrono::milliseconds(10);
    settings.caFile = caFile;
    settings.resolve = resolve;
    return settings;
}

std::vector<std::pair<std::string, std::string>> FakeSites::childEnv() const {
    std::vector<std::pair<std::string, std::string>> env{
        {"SKINLEDGER_TEST_BUFF_ORIGIN", endpoints.buffOrigin},
        {"SKINLEDGER_TEST_STEAM_COMMUNITY_ORIGIN", endpoints.steamCommunityOrigin},
        {"SKINLEDGER_TEST_STEAM_API_ORIGIN", endpoints.steamApiOrigin},
        {"SKINLEDGER_TEST_STEAM_STORE_DOMAIN", endpoints.steamStoreDomain},
        {"SKINLEDGER_TEST_BUFF_COOKIE_DOMAIN", endpoints.buffCookieDomain},
        {"SKINLEDGER_TEST_PROXY_PROBE_URL", endpoints.proxyProbeUrl},
        {"SKINLEDGER_TEST_RESOLVE", joinCommas(resolve)},
        {"SKINLEDGER_TEST_EXCHANGE_LIMIT_MS", "10000"},
        {"SKINLEDGER_TEST_RETRY_PAUSE_MS", "100"},
        {"SKINLEDGER_TEST_RATE_LIMIT_WAIT_MS", "10"},
    };
    if (!caFile.empty())
        env.emplace_back("SKINLEDGER_TEST_CA_FILE", caFile);
    return env;
}

std::vector<std::string> FakeSites::childUnsetEnv() {
    return {std::begin(proxyVariables), std::end(proxyVariables)};
}

std::vector<RecordedRequest> FakeSites::requests() const {
    std::vector<RecordedRequest> result;
    simdjson::dom::parser parser;
    std::string text = readTextFile(stateDir + "/requests.jsonl");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        result.push_back(readRecord(parser.parse(text.substr(start, end - start))));
    return result;
}

std::vector<RecordedRequest> FakeSites::requestsTo(const std::string& siteOrProxy) const {
    std::vector<RecordedRequest> result;
    for (auto& request : requests())
        if (request.listener == siteOrProxy ||
            (request.listener == "site" && request.site == siteOrProxy))
            result.push_back(std::move(request));
    return result;
}

std::string FakeSites::h2Log() const {
    return readTextFile(stateDir + "/h2.log");
}

std::string scenarioOver(const std::string& base, const std::vector<std::string>& routes) {
    std::string quoted;
    for (char c : base) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    std::string scenario = "{\"base\": \"" + quoted + "\", \"routes\": [";
    for (const std::string& route : routes)
        scenario += (&route == routes.data() ? "\n  " : ",\n  ") + route;
    return scenario + "\n]}\n";
}

void clearProxyEnvironment() {
    for (const char* name : proxyVariables)
        ::unsetenv(name);
}

} // namespace skinledger
