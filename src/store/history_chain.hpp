// One history as a run reads it with the store: the account's stored segments, this run's segment
// growing from the newest page down, and the pages the store can give in place of the site's.
//
// A page read from the site is written to this run's segment at once. When a whole page as the
// site serves it lies in a stored segment, record for record and all of them settled, the rest of
// that segment follows this run's records and stands for the pages below, cut as the site would
// cut them; where it ends short of the history's end, the site is read again at that page, whose
// first records must be the stored ones (the seam). Settled records that the reading passes must
// all be there, unchanged and in order; a total lower than the stored one, a seam that differs or
// a settled record changed or gone is a mismatch, and the history is read again in full.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "store/history_tables.hpp"
#include "store/records.hpp"

namespace skinledger {

// Seconds since the Unix epoch at which the record happened, as the history reader reads its
// time; none when it has no time that reads.
std::optional<std::int64_t> recordTime(const SaleRecord& sale);
std::optional<std::int64_t> recordTime(const TradeRecord& trade);
std::optional<std::int64_t> recordTime(const EventRecord& event);
// Whether the record can be told from another one with the same values: a BUFF sale without an
// asset id cannot, and two such are kept as often as the site lists them.
bool identifiable(const SaleRecord& sale);
bool identifiable(const TradeRecord& trade);
bool identifiable(const EventRecord& event);

// A record is settled, and may be taken from the store in place of the site, once it is older than
// this: Steam reverses a trade within seven days, and BUFF holds a payment as long.
inline constexpr std::int64_t settlingSeconds = 10 * 86400;

// Where the store's records stand in for pages: page `page` starts at this run's record `at`.
struct ReusePoint {
    int page = 0;
    std::size_t at = 0;
};

template <class Record> struct HistoryChain {
    HistoryKind kind = HistoryKind::buffSales;
    std::string account;
    std::size_t pageSize = 0;
    std::int64_t settledBefore = 0; // records older than this are settled
    std::int64_t now = 0;
    // A page that repeats the end of the page before (records landing at the top while pages are
    // read move the rest down) leaves the repeated records out.
    bool dropsRepeats = false;
    bool reuses = true; // false: refreshed or after a mismatch, the history is read in full
    bool writes = true; // false: the store failed; the run goes on without it
    std::vector<Segment<Record>> below; // stored segments not reached yet, newest first
    Segment<Record> current;            // this run's, from the history's newest record on
    std::optional<std::int64_t> storedTotal;
    std::optional<ReusePoint> stored;
    std::optional<std::size_t> seam; // the next page read starts with this run's records from here
    std::size_t repeatsFrom = 0;     // where the records a repeat is looked for start
    int pagesRead = 0;               // requested from the site
    int pagesFromStore = 0;
    std::int64_t recordsFromStore = 0;
};

// What a page read from the site did to the reading.
struct Acceptance {
    std::optional<std::string> mismatch; // the history must be read again in full: why
    // Stored records did not match a reading that took nothing from the store: they are set aside,
    // and the reading stands as it is. Why.
    std::optional<std::string> setAside;
    std::optional<std::string> failure; // the store could not be written: what SQLite said
};

// What the page says beyond its records.
struct PageFacts {
    bool reachesEnd = false; // the history ends after this page
    std::optional<std::int64_t> total;
};

namespace chain {

// Whether every settled record of the segment before `end` appears among `read`, in order.
template <class Record>
bool settledKeptIn(const Segment<Record>& segment, std::size_t end,
                   const std::vector<Record>& read) {
    std::size_t next = 0;
    for (std::size_t at = 0; at < end; ++at) {
        if (!segment.settled[at])
            continue;
        while (next < read.size() && !(read[next] == segment.records[at]))
            ++next;
        if (next == read.size())
            return false;
        ++next;
    }
    return true;
}

struct Overlap {
    std::size_t segment = 0;
    std::size_t at = 0;
};

template <class Record>
std::optional<std::size_t> pageIn(const Segment<Record>& segment, std::span<const Record> page) {
    const auto& records = segment.records;
    for (std::size_t at = 0; at + page.size() <= records.size(); ++at) {
        if (!(records[at] == page.front()))
            continue;
        const bool settled =
            std::all_of(segment.settled.begin() + at, segment.settled.begin() + at + page.size(),
                        [](bool kept) { return kept; });
        if (settled && std::equal(page.begin(), page.end(), records.begin() + at))
            return at;
    }
    return std::nullopt;
}

// The first stored segment that holds the whole page, settled.
template <class Record>
std::optional<Overlap> overlapOf(const HistoryChain<Record>& chain, std::span<const Record> page) {
    if (page.size() != chain.pageSize)
        return std::nullopt;
    for (std::size_t s = 0; s < chain.below.size(); ++s)
        if (std::optional<std::size_t> at = pageIn(chain.below[s], page))
            return Overlap{s, *at};
    return std::nullopt;
}

// How many records of the longest start of the page repeat the end of the records before, each of
// them one that can be told from another: records landing at the top while pages are read move
// the rest down, so a page starts with the end of the page before.
template <class Record>
std::size_t repeatedStart(const std::vector<Record>& before, std::size_t from,
                          std::span<const Record> page) {
    std::size_t most = std::min(page.size(), before.size() - from);
    for (std::size_t n = 0; n < most; ++n)
        if (!identifiable(page[n]))
            most = n;
    for (std::size_t count = most; count > 0; --count)
        if (std::equal(page.begin(), page.begin() + count, before.end() - count))
            return count;
    return 0;
}

template <class Record>
std::vector<bool> settledMarks(const HistoryChain<Record>& chain, std::span<const Record> records) {
    std::vector<bool> marks;
    bool previous = !chain.current.settled.empty() && chain.current.settled.back();
    for (const Record& record : records) {
        // A record without a time lies below the one before it.
        const std::optional<std::int64_t> time = recordTime(record);
        previous = time ? *time < chain.settledBefore : previous;
        marks.push_back(previous);
    }
    return marks;
}

template <class Record>
PageCommit pageCommit(const HistoryChain<Record>& chain, std::span<const Record> records,
                      const std::vector<bool>& marks, const PageFacts& facts) {
    PageCommit commit{.kind = chain.kind,
                      .account = chain.account,
                      .writtenAt = chain.now,
                      .segment = chain.current.id,
                      .firstPosition = std::int64_t(chain.current.records.size()),
                      .reachesEnd = facts.reachesEnd,
                      .total = facts.total,
                      .replacing = !chain.reuses && chain.current.id == 0};
    for (std::size_t n = 0; n < records.size(); ++n)
        commit.records.push_back(rowsOf(marks[n], records[n]));
    return commit;
}

} // namespace chain

// The records of the page from the store, when it holds them all and settled; `wanted` is how
// many the page holds when the reader knows (the last page of a history with a total), else a
// whole page, or what is left of a history that ends. Nothing when the page must be read from the
// site: from then on the store gives no page until the reading meets it again.
template <class Record>
std::optional<std::vector<Record>> storedPage(HistoryChain<Record>& chain, int page,
                                              std::optional<std::size_t> wanted = std::nullopt) {
    if (!chain.stored || page < chain.stored->page)
        return std::nullopt;
    const auto& records = chain.current.records;
    // The page after a history's last page, which the store gave short, would start past its
    // records: it starts at their end.
    const std::size_t start = std::min(
        records.size(), chain.stored->at + std::size_t(page - chain.stored->page) * chain.pageSize);
    const std::size_t left = records.size() - start;
    std::size_t count = wanted.value_or(chain.pageSize);
    if (left < count && !wanted && chain.current.reachesEnd)
        count = left;
    const bool settled = left >= count && std::all_of(chain.current.settled.begin() + start,
                                                      chain.current.settled.begin() + start + count,
                                                      [](bool kept) { return kept; });
    if (!settled) {
        chain.stored.reset();
        chain.seam = start;
        chain.repeatsFrom = records.size();
        return std::nullopt;
    }
    ++chain.pagesFromStore;
    chain.recordsFromStore += std::int64_t(count);
    return std::vector<Record>(records.begin() + start, records.begin() + start + count);
}

// Whether the history goes on after the page the store gave last: records follow it, or the store
// does not know where the history ends.
template <class Record> bool continuesAfter(const HistoryChain<Record>& chain, int page) {
    if (!chain.stored)
        return true;
    const std::size_t next =
        chain.stored->at + std::size_t(page + 1 - chain.stored->page) * chain.pageSize;
    return next < chain.current.records.size() || !chain.current.reachesEnd;
}

template <class Record>
Acceptance writePage(HistoryChain<Record>& chain, Database& database, int page,
                     std::span<const Record> add, const PageFacts& facts,
                     const std::optional<chain::Overlap>& overlap) {
    const std::vector<bool> marks = chain::settledMarks(chain, add);
    PageCommit commit = chain::pageCommit(chain, add, marks, facts);
    if (overlap) {
        for (std::size_t s = 0; s < overlap->segment; ++s)
            commit.removed.push_back(chain.below[s].id);
        const Segment<Record>& tail = chain.below[overlap->segment];
        commit.moved = MovedTail{tail.id, std::int64_t(overlap->at + chain.pageSize)};
        commit.reachesEnd = tail.reachesEnd;
    }
    OrSqlite<std::int64_t> written = commitPage(database, commit);
    if (const SqliteError* failed = failureOf(written)) {
        chain.writes = false;
        chain.stored.reset();
        return {.failure = failed->text};
    }
    // A fresh start has replaced every other segment.
    if (commit.replacing)
        chain.below.clear();
    Segment<Record>& current = chain.current;
    current.id = std::get<std::int64_t>(written);
    current.records.insert(current.records.end(), add.begin(), add.end());
    current.settled.insert(current.settled.end(), marks.begin(), marks.end());
    current.reachesEnd = commit.reachesEnd;
    current.total = facts.total;
    if (!overlap)
        return {};
    Segment<Record>& tail = chain.below[overlap->segment];
    const std::size_t from = overlap->at + chain.pageSize;
    chain.stored = ReusePoint{page + 1, current.records.size()};
    current.records.insert(current.records.end(), tail.records.begin() + from, tail.records.end());
    current.settled.insert(current.settled.end(), tail.settled.begin() + from, tail.settled.end());
    chain.below.erase(chain.below.begin(), chain.below.begin() + overlap->segment + 1);
    return {};
}

// Takes a page read from the site (its records as the page lists them), writes what is new of it
// and looks for the stored records it meets.
template <class Record>
Acceptance acceptPage(HistoryChain<Record>& chain, Database& database, int page,
                      const std::vector<Record>& records, const PageFacts& facts) {
    ++chain.pagesRead;
    if (!chain.writes)
        return {};
    if (chain.reuses && facts.total && chain.storedTotal && *facts.total < *chain.storedTotal)
        return {.mismatch = "网站给出的总数比本地记录的少"};
    std::span<const Record> add(records);
    if (chain.seam) {
        const std::size_t known = chain.current.records.size() - *chain.seam;
        if (add.size() < known || !std::equal(add.begin(), add.begin() + known,
                                              chain.current.records.begin() + *chain.seam))
            return {.mismatch = "网站的记录与本地记录的衔接处不一致"};
        add = add.subspan(known);
        chain.seam.reset();
    }
    const std::size_t repeated =
        chain.dropsRepeats ? chain::repeatedStart(chain.current.records, chain.repeatsFrom, add)
                           : 0;
    add = add.subspan(repeated);
    std::optional<chain::Overlap> overlap;
    if (chain.reuses && repeated == 0)
        overlap = chain::overlapOf(chain, std::span<const Record>(records));
    if (overlap) {
        std::vector<Record> read = chain.current.records;
        read.insert(read.end(), add.begin(), add.end());
        for (std::size_t s = 0; s <= overlap->segment; ++s) {
            const Segment<Record>& passed = chain.below[s];
            const std::size_t end = s == overlap->segment ? overlap->at : passed.records.size();
            if (!chain::settledKeptIn(passed, end, read))
                return {.mismatch = "本地记录中已确定的记录在网站上被改动或删除"};
        }
    }
    return writePage(chain, database, page, add, facts, overlap);
}

// The history's reading has ended: at the history's end, the stored segments below it are
// passed (those the store gave it from ended there too); ended early, they stay for a reading
// that goes further. A passed segment's settled records must all have been read: where they were
// not, a reading that took pages from the store is read again, and one that took none stands,
// the segments set aside.
template <class Record>
Acceptance finishReading(HistoryChain<Record>& chain, Database& database, bool atHistoryEnd) {
    if (!chain.writes || !atHistoryEnd || chain.below.empty())
        return {};
    std::vector<std::int64_t> passed;
    bool kept = true;
    for (const Segment<Record>& segment : chain.below) {
        passed.push_back(segment.id);
        kept =
            kept && (chain.stored.has_value() ||
                     chain::settledKeptIn(segment, segment.records.size(), chain.current.records));
    }
    const char* const reason = "本地记录中已确定的记录在网站上被改动或删除";
    if (!kept && chain.pagesFromStore > 0)
        return {.mismatch = reason};
    PageCommit commit = chain::pageCommit(chain, std::span<const Record>(), {},
                                          PageFacts{true, chain.current.total});
    if (kept)
        commit.removed = passed;
    else
        commit.setAside = passed;
    commit.setAsideReason = reason;
    const OrSqlite<std::int64_t> written = commitPage(database, commit);
    if (const SqliteError* failed = failureOf(written)) {
        chain.writes = false;
        return {.failure = failed->text};
    }
    chain.below.clear();
    return kept ? Acceptance{} : Acceptance{.setAside = reason};
}

// After a mismatch: every segment of the history's account is set aside, this run's with them,
// and the history is read again from its first page, written anew and taken from nowhere.
template <class Record>
Acceptance restartReading(HistoryChain<Record>& chain, Database& database,
                          const std::string& reason) {
    chain.below.clear();
    chain.current = {};
    chain.storedTotal.reset();
    chain.stored.reset();
    chain.seam.reset();
    chain.repeatsFrom = 0;
    chain.reuses = false;
    if (!chain.writes)
        return {};
    if (MaybeSqlite failed =
            setAsideHistory(database, chain.kind, chain.account, reason, chain.now)) {
        chain.writes = false;
        return {.failure = failed->text};
    }
    return {};
}

// How a history's reading with the store begins.
struct ChainStart {
    HistoryKind kind = HistoryKind::buffSales;
    std::string account;
    std::size_t pageSize = 0;
    std::int64_t now = 0; // the run's start, seconds since the Unix epoch
    bool refresh = false; // read in full and replace what the store holds
    bool dropsRepeats = false;
};

inline ReadBack<SaleRecord> recordsFrom(const HistoryRows& rows, const SaleRecord*) {
    return salesFrom(rows);
}
inline ReadBack<TradeRecord> recordsFrom(const HistoryRows& rows, const TradeRecord*) {
    return tradesFrom(rows);
}
inline ReadBack<EventRecord> recordsFrom(const HistoryRows& rows, const EventRecord*) {
    return eventsFrom(rows);
}

// The chain with the account's stored segments, and the line to show when they could not be
// used: rows that do not read back are set aside like a mismatch; a store that cannot be read
// is not written either.
template <class Record>
std::pair<HistoryChain<Record>, std::optional<std::string>> startChain(Database& database,
                                                                       const ChainStart& start) {
    HistoryChain<Record> chain{.kind = start.kind,
                               .account = start.account,
                               .pageSize = start.pageSize,
                               .settledBefore = start.now - settlingSeconds,
                               .now = start.now,
                               .dropsRepeats = start.dropsRepeats,
                               .reuses = !start.refresh};
    OrSqlite<HistoryRows> rows = readHistoryRows(database, start.kind, start.account);
    if (const SqliteError* failed = failureOf(rows)) {
        chain.writes = false;
        return {std::move(chain), failed->text};
    }
    ReadBack<Record> read = recordsFrom(std::get<HistoryRows>(rows), static_cast<Record*>(nullptr));
    if (const std::string* damaged = failureOf(read)) {
        const Acceptance setAside = restartReading(chain, database, "damaged: " + *damaged);
        chain.reuses = !start.refresh;
        return {std::move(chain), setAside.failure.value_or(*damaged)};
    }
    chain.below = std::move(std::get<std::vector<Segment<Record>>>(read));
    for (const Segment<Record>& segment : chain.below)
        if (segment.total)
            chain.storedTotal = std::max(chain.storedTotal.value_or(0), *segment.total);
    return {std::move(chain), std::nullopt};
}

} // namespace skinledger
