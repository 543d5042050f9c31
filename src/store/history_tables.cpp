// The SQL of one history's rows: the queries that read an account's segments back, and the
// statements of a page's commit, run inside one transaction that a failure rolls back whole.
#include "store/history_tables.hpp"

#include <array>

namespace skinledger {

namespace {

// The tables that hold one history's records: the records', their parts', their names'.
struct KindTables {
    const char* history; // the segments' "history"
    const TableColumns* record;
    const TableColumns* parts; // nullptr: none
    const TableColumns* names; // nullptr: none
    std::array<const TableColumns*, 3> all() const { return {record, parts, names}; }
};

KindTables tablesOf(HistoryKind kind) {
    switch (kind) {
    case HistoryKind::buffSales:
        return {"buff_sales", &saleColumns, nullptr, nullptr};
    case HistoryKind::trades:
        return {"trades", &tradeColumns, &assetColumns, &nameColumns};
    case HistoryKind::marketEvents:
        return {"market_events", &eventColumns, &purchaseColumns, nullptr};
    }
    return {"buff_sales", &saleColumns, nullptr, nullptr};
}

constexpr const char* inUse = "history = ?1 AND account = ?2 AND set_aside_at IS NULL";

OrSqlite<StoredRows> rowsOfTable(Database& database, const TableColumns* table,
                                 const std::string& order, const KindTables& kind,
                                 const std::string& account) {
    if (table == nullptr)
        return StoredRows{};
    return allRows(database,
                   std::string("SELECT ") + table->columns + " FROM " + table->table +
                       " WHERE segment IN (SELECT id FROM segments WHERE " + inUse + ") ORDER BY " +
                       order,
                   {std::string(kind.history), account});
}

std::string insertSql(const TableColumns& table) {
    std::string marks = "?";
    for (int n = 1; n < table.count; ++n)
        marks += ",?";
    return std::string("INSERT INTO ") + table.table + " (" + table.columns + ") VALUES (" + marks +
           ")";
}

// Writes rows that follow the segment and position: each row's values bound after those two.
MaybeSqlite insertRows(Database& database, const TableColumns* table, std::int64_t segment,
                       std::int64_t position, const StoredRows& rows) {
    if (rows.empty())
        return std::nullopt;
    OrSqlite<Statement> prepared = prepare(database, insertSql(*table));
    if (const SqliteError* failed = failureOf(prepared))
        return *failed;
    Statement& statement = std::get<Statement>(prepared);
    for (const StoredRow& row : rows) {
        StoredRow values{segment, position};
        values.insert(values.end(), row.begin(), row.end());
        if (MaybeSqlite failed = runRow(database, statement, values))
            return failed;
    }
    return std::nullopt;
}

MaybeSqlite insertRecords(Database& database, const KindTables& kind, std::int64_t segment,
                          const PageCommit& commit) {
    std::int64_t position = commit.firstPosition;
    for (const RecordRows& record : commit.records) {
        for (auto [table, rows] :
             {std::pair{kind.record, StoredRows{record.record}},
              std::pair{kind.parts, record.parts}, std::pair{kind.names, record.names}})
            if (MaybeSqlite failed = insertRows(database, table, segment, position, rows))
                return failed;
        ++position;
    }
    return std::nullopt;
}

MaybeSqlite runSql(Database& database, const std::string& sql, const StoredRow& values) {
    OrSqlite<Statement> prepared = prepare(database, sql);
    if (const SqliteError* failed = failureOf(prepared))
        return *failed;
    return runRow(database, std::get<Statement>(prepared), values);
}

MaybeSqlite removeSegment(Database& database, const KindTables& kind, std::int64_t segment) {
    for (const TableColumns* table : kind.all())
        if (table != nullptr)
            if (MaybeSqlite failed = runSql(
                    database, std::string("DELETE FROM ") + table->table + " WHERE segment = ?1",
                    {segment}))
                return failed;
    return runSql(database, "DELETE FROM segments WHERE id = ?1", {segment});
}

// The moved tail's rows renumbered into the segment, after its new records; the rest of the
// moved segment removed.
MaybeSqlite moveTail(Database& database, const KindTables& kind, std::int64_t segment,
                     const PageCommit& commit) {
    const std::int64_t base = commit.firstPosition + std::int64_t(commit.records.size());
    for (const TableColumns* table : kind.all())
        if (table != nullptr)
            if (MaybeSqlite failed = runSql(
                    database,
                    std::string("UPDATE ") + table->table +
                        " SET segment = ?1, position = position - ?2 + ?3 WHERE segment = ?4 AND "
                        "position >= ?2",
                    {segment, commit.moved->from, base, commit.moved->segment}))
                return failed;
    return removeSegment(database, kind, commit.moved->segment);
}

OrSqlite<std::int64_t> segmentFor(Database& database, const KindTables& kind,
                                  const PageCommit& commit) {
    if (commit.segment != 0)
        return commit.segment;
    if (MaybeSqlite failed = runSql(database,
                                    "INSERT INTO segments (history, account, reaches_end, "
                                    "written_at) VALUES (?1, ?2, 0, ?3)",
                                    {std::string(kind.history), commit.account, commit.writtenAt}))
        return *failed;
    auto rows = allRows(database, "SELECT last_insert_rowid()", {});
    if (const SqliteError* failed = failureOf(rows))
        return *failed;
    return std::get<std::int64_t>(std::get<StoredRows>(rows).at(0).at(0));
}

// The account's other segments of the history, when the reading starts afresh.
MaybeSqlite removeOthers(Database& database, const KindTables& kind, const PageCommit& commit,
                         std::int64_t segment) {
    auto rows =
        allRows(database, std::string("SELECT id FROM segments WHERE ") + inUse + " AND id <> ?3",
                {std::string(kind.history), commit.account, segment});
    if (const SqliteError* failed = failureOf(rows))
        return *failed;
    for (const StoredRow& row : std::get<StoredRows>(rows))
        if (MaybeSqlite failed = removeSegment(database, kind, std::get<std::int64_t>(row.at(0))))
            return failed;
    return std::nullopt;
}

OrSqlite<std::int64_t> writePage(Database& database, const PageCommit& commit) {
    const KindTables kind = tablesOf(commit.kind);
    auto made = segmentFor(database, kind, commit);
    if (const SqliteError* failed = failureOf(made))
        return *failed;
    const std::int64_t segment = std::get<std::int64_t>(made);
    if (commit.replacing)
        if (MaybeSqlite failed = removeOthers(database, kind, commit, segment))
            return *failed;
    for (std::int64_t removed : commit.removed)
        if (MaybeSqlite failed = removeSegment(database, kind, removed))
            return *failed;
    for (std::int64_t aside : commit.setAside)
        if (MaybeSqlite failed = runSql(database,
                                        "UPDATE segments SET set_aside_at = ?1, "
                                        "set_aside_reason = ?2 WHERE id = ?3",
                                        {commit.writtenAt, commit.setAsideReason, aside}))
            return *failed;
    if (MaybeSqlite failed = insertRecords(database, kind, segment, commit))
        return *failed;
    if (commit.moved)
        if (MaybeSqlite failed = moveTail(database, kind, segment, commit))
            return *failed;
    const StoredValue total = commit.total ? StoredValue(*commit.total) : StoredValue();
    if (MaybeSqlite failed =
            runSql(database,
                   "UPDATE segments SET reaches_end = ?1, total = ?2, "
                   "written_at = ?3 WHERE id = ?4",
                   {std::int64_t{commit.reachesEnd}, total, commit.writtenAt, segment}))
        return *failed;
    return segment;
}

} // namespace

OrSqlite<HistoryRows> readHistoryRows(Database& database, HistoryKind kind,
                                      const std::string& account) {
    const KindTables tables = tablesOf(kind);
    HistoryRows rows;
    auto segments = allRows(database,
                            std::string("SELECT ") + segmentColumns.columns +
                                " FROM segments WHERE " + inUse + " ORDER BY id DESC",
                            {std::string(tables.history), account});
    if (const SqliteError* failed = failureOf(segments))
        return *failed;
    rows.segments = std::move(std::get<StoredRows>(segments));
    const std::pair<StoredRows*, std::pair<const TableColumns*, const char*>> reads[] = {
        {&rows.records, {tables.record, "segment DESC, position"}},
        {&rows.parts, {tables.parts, "segment DESC, position, number"}},
        {&rows.names, {tables.names, "segment DESC, position, number"}},
    };
    for (const auto& [into, what] : reads) {
        auto read = rowsOfTable(database, what.first, what.second, tables, account);
        if (const SqliteError* failed = failureOf(read))
            return *failed;
        *into = std::move(std::get<StoredRows>(read));
    }
    return rows;
}

OrSqlite<std::int64_t> commitPage(Database& database, const PageCommit& commit) {
    if (MaybeSqlite failed = execute(database, "BEGIN IMMEDIATE"))
        return *failed;
    auto written = writePage(database, commit);
    if (const SqliteError* failed = failureOf(written)) {
        (void)execute(database, "ROLLBACK");
        return *failed;
    }
    if (MaybeSqlite failed = execute(database, "COMMIT")) {
        (void)execute(database, "ROLLBACK");
        return *failed;
    }
    return written;
}

MaybeSqlite setAsideHistory(Database& database, HistoryKind kind, const std::string& account,
                            const std::string& reason, std::int64_t now) {
    return runSql(database,
                  std::string("UPDATE segments SET set_aside_at = ?3, set_aside_reason = ?4 "
                              "WHERE ") +
                      inUse,
                  {std::string(tablesOf(kind).history), account, now, reason});
}

} // namespace skinledger
