// Starts the loopback fake of the three sites (tests/fake_sites/fake_sites.py) for one scenario,
// hands out its addresses and reads back the requests it received.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

struct FakeSitesOptions {
    std::string scenario; // directory holding scenario.json and the body files it names
    bool tls = false;     // the sites over HTTPS with a throwaway CA (see FakeSites::caFile)
    bool proxy = false;   // also a plain-HTTP proxy on loopback (see FakeSites::proxyPort)
    std::string h2Docs;   // non-empty: also nghttpd serving this directory over TLS and HTTP/2
};

struct RecordedRequest {
    std::string listener; // "site" or "proxy"
    std::string site;     // "buff", "community", "api" or the Host name; empty for the proxy
    std::string method;
    std::string target; // path and query; absolute address or host:port through the proxy
    HeaderSet headers;  // in the order received, names as written
    double time = 0;    // seconds on the fake's monotonic clock
    int peerPort = 0;   // the client's port: equal ports mean one reused connection
    // The first value of a header (name without regard to case), or "" when absent.
    std::string header(const std::string& name) const;
    bool has(const std::string& name) const;
};

struct FakeSites {
    explicit FakeSites(const FakeSitesOptions& options);
    ~FakeSites(); // stops the fake (and nghttpd)
    FakeSites(const FakeSites&) = delete;
    FakeSites& operator=(const FakeSites&) = delete;

    Endpoints endpoints;  // origins of the fake sites and the fake cookie and store domains
    std::string caFile;   // the throwaway CA, when tls or h2Docs
    int proxyPort = 0;    // when proxy
    std::string h2Origin; // when h2Docs
    std::vector<std::string> resolve; // pins of every fake host name to 127.0.0.1

    // Client settings that trust the CA and pin the names; short limits for quick failures.
    ClientSettings clientSettings() const;
    // Environment for a SKINLEDGER_TESTABLE_EXE child, and the variables it must not inherit.
    std::vector<std::pair<std::string, std::string>> childEnv() const;
    static std::vector<std::string> childUnsetEnv();

    // Every request received so far, in order of arrival.
    std::vector<RecordedRequest> requests() const;
    // Only those of one site ("buff", "community", "api") or of the proxy ("proxy").
    std::vector<RecordedRequest> requestsTo(const std::string& siteOrProxy) const;
    // nghttpd's verbose log (frames and header fields it received).
    std::string h2Log() const;

    void stop();
    std::string stateDir;
    int pid = -1;
    int controlFd = -1; // the fake's standard input; closing it stops the fake
};

// The scenario.json of a scenario on top of the one in `base` (a directory): the base's routes
// and body files, with `routes` (each a route object as JSON text) over them. Written into a
// directory of its own, it is a scenario that differs from the base in those routes alone.
std::string scenarioOver(const std::string& base, const std::vector<std::string>& routes);

// The proxy variables removed while a test runs the client in-process, so that the developer's
// own proxy settings cannot route loopback requests elsewhere.
void clearProxyEnvironment();

} // namespace skinledger
