// One history's rows in the store's tables: read back for an account, and written a page at a
// time, each page in one transaction with the point the reading has reached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/records.hpp"
#include "store/sqlite_database.hpp"
#include "store/stored_rows.hpp"

namespace skinledger {

// The history's segments in use for the account (not set aside), newest first.
OrSqlite<HistoryRows> readHistoryRows(Database& database, HistoryKind kind,
                                      const std::string& account);

// A segment's tail that follows the records of another: the segment's records from `from` on
// become the other's, after those written with the same commit, and the rest of it goes.
struct MovedTail {
    std::int64_t segment = 0;
    std::int64_t from = 0;
};

// What one page read adds to the store, in one transaction.
struct PageCommit {
    HistoryKind kind = HistoryKind::buffSales;
    std::string account;
    std::int64_t writtenAt = 0;        // seconds since the Unix epoch
    std::int64_t segment = 0;          // 0: a new segment for this run's reading
    std::int64_t firstPosition = 0;    // where the page's new records go in it
    std::vector<RecordRows> records;   // the page's records that the segment does not hold yet
    bool reachesEnd = false;           // the history ends right after them
    std::optional<std::int64_t> total; // the count the page gave for the whole history
    std::vector<std::int64_t> removed; // segments that the reading has passed: deleted whole
    // Segments that the reading has passed and found changed: marked, kept for a look.
    std::vector<std::int64_t> setAside;
    std::string setAsideReason;
    std::optional<MovedTail> moved;
    bool replacing = false; // the account's other segments of this history go: a fresh start
};

// The segment the records went into.
OrSqlite<std::int64_t> commitPage(Database& database, const PageCommit& commit);

// Marks every segment of the history's account in use as set aside, with the time and the reason:
// kept in the file for a look, never read again.
MaybeSqlite setAsideHistory(Database& database, HistoryKind kind, const std::string& account,
                            const std::string& reason, std::int64_t now);

} // namespace skinledger
