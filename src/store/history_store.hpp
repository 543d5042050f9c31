// The history store as a run holds it: the open file, the accounts whose records it keeps, the
// run's start, and how many pages the run read and how many it did not need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite_database.hpp"

namespace skinledger {

struct HistoryStore {
    Database database;
    std::int64_t runStart = 0; // seconds since the Unix epoch; ten days before it records settle
    bool refresh = false;      // every history read in full, replacing what the store holds
    std::string buffAccount;   // the BUFF user id
    std::string steamAccount;  // the Steam account name
    int pagesRead = 0;         // history pages requested from the sites
    int pagesFromStore = 0;    // pages a run without the store would have requested
};

// The store of the working directory for the run, or none when the file cannot be used; and the
// lines that say what became of the file.
struct StoreOpening {
    std::optional<HistoryStore> store;
    std::vector<std::string> notices;
};
StoreOpening openHistoryStore(const std::string& directory, std::int64_t runStart, bool refresh,
                              const std::string& buffAccount, const std::string& steamAccount);

// The run's closing lines about the store: the pages requested and those not needed.
std::string storePagesLine(const HistoryStore& store);

} // namespace skinledger
