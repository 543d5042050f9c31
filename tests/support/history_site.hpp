// A generated history served by the loopback fake sites (tests/fake_sites/history_site.py): the
// three histories made from a short description, which a test rewrites between runs to change
// the sites; and runs of the test program against them, with or without the history store, read
// back as their console, their requests and their workbook's cells.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/fake_sites.hpp"

namespace skinledger {

// Records added after the newest, over the days given.
struct HistoryGrowth {
    int days = 30;
    int sales = 0;
    int trades = 0;
    int events = 0;
};

struct HistoryShape {
    int seed = 1;
    std::int64_t newest = 0; // seconds since the Unix epoch
    int spanDays = 1095;
    int sales = 0;
    int trades = 0;
    int events = 0;
    std::vector<HistoryGrowth> later;
    // Each a JSON object as tests/fake_sites/history_site.py reads it.
    std::vector<std::string> changes;
};

// The description as the fake reads it.
std::string historyDescription(const HistoryShape& shape);

// The settings of a run: config.txt's values as written.
struct RunSettings {
    bool historyCache = true;
    std::string buffStart = "2000-01-01 00:00:00";
    std::string buffEnd = "2099-12-31 00:00:00";
    std::string steamStart = "2000-01-01 00:00:00";
};

// How a run is started beyond its settings.
struct RunHow {
    std::vector<std::string> arguments;
    // Without the right of root to write any file (the run as root where a file's mode forbids
    // writing it); nothing for a user who has no such right anyway.
    bool asOwnerOnly = false;
    std::vector<std::pair<std::string, std::string>> env; // added to the run's
    std::function<void(int pid)> started;                 // as ChildOptions::started
};

// What a run left: its console, the requests it made, its workbook's sheet and shared strings.
struct HistoryRun {
    ChildResult child;
    int requests = 0;
    std::string sheet;   // xl/worksheets/sheet1.xml, empty without a workbook
    std::string strings; // xl/sharedStrings.xml
    bool contains(const std::string& text) const {
        return child.out.find(text) != std::string::npos;
    }
};

// The fake sites serving one generated history, in the zone eight hours east of UTC all year.
struct HistorySite {
    explicit HistorySite(const HistoryShape& shape);
    // The sites change: the history the fake serves from its next request on.
    void serve(const HistoryShape& shape);
    // Another account answers the account checks.
    void accounts(const std::string& buffID, const std::string& steamAccount);
    // Routes tried before the history's own, as a JSON array's elements (misbehaviour).
    void misbehave(const std::string& routes);

    // A run in the directory (which keeps its store from run to run), the store's clock at
    // `runStart`, with the settings and the arguments given.
    HistoryRun run(const std::string& directory, std::int64_t runStart,
                   const RunSettings& settings = {}, const RunHow& how = {}) const;
    // A run started by `launch` (another program, or this one under Wine) with the options of a
    // run in the directory.
    HistoryRun runWith(const std::function<ChildResult(const ChildOptions&)>& launch,
                       const std::string& directory, std::int64_t runStart,
                       const RunSettings& settings = {}) const;
    // A run without the store in a directory of its own: what the workbook must be.
    HistoryRun fullRead(std::int64_t runStart, const RunSettings& settings = {}) const;
    // The options of a run, for tests that start and stop the child themselves.
    ChildOptions runOptions(const std::string& directory, std::int64_t runStart,
                            const RunSettings& settings) const;

    TempDir scenario;
    std::unique_ptr<FakeSites> fake;

private:
    void writeScenario(const std::string& firstRoutes);
};

// The console lines of a run that came from the history store or its file.
std::vector<std::string> storeLines(const std::string& console);

} // namespace skinledger
