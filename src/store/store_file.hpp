// The history store's file in the working directory: opened, checked and locked for the whole run;
// or left alone, or moved aside and made anew, with the lines that say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/sqlite_database.hpp"

namespace skinledger {

inline constexpr const char* storeFileName = "skinledger-history.sqlite";

struct StoreFile {
    std::optional<Database> database; // none: the run reads every history in full, storing nothing
    std::vector<std::string> notices; // what the run tells the user about the file, in order
};

// Opens the store in the directory, creating it when absent. One that is no SQLite database, that
// fails its check or whose schema is newer or another program's is moved aside under a name with
// the time (never deleted) and a new one is made; one that another running copy holds, or that
// cannot be written, is left as it is and not used.
StoreFile openStoreFile(const std::string& directory, std::int64_t nowSeconds);

// The name a broken store is moved to: the store's with ".broken-" and the local time
// (20240131-235959) appended.
std::string brokenStoreName(const std::string& storePath, std::int64_t nowSeconds);

} // namespace skinledger
