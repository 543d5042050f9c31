// The history store's schema: one row per segment (a stretch of a history read one page after
// another), and the records of each history in tables of their own, by segment and position.
#include "store/schema.hpp"

#include <array>
#include <string>
#include <string_view>

namespace skinledger {

namespace {

struct Table {
    const char* name;
    const char* sql; // as the file's schema holds it, compared letter for letter
};

// STRICT: a value of the wrong type is refused when written. The records are read back checked
// all the same, as a file may come from anywhere.
constexpr std::array<Table, 7> tables = {{
    {"segments", "CREATE TABLE segments (id INTEGER PRIMARY KEY, history TEXT NOT NULL, "
                 "account TEXT NOT NULL, reaches_end INTEGER NOT NULL, total INTEGER, "
                 "written_at INTEGER NOT NULL, set_aside_at INTEGER, set_aside_reason TEXT) "
                 "STRICT"},
    {"buff_sales", "CREATE TABLE buff_sales (segment INTEGER NOT NULL, position INTEGER NOT NULL, "
                   "settled INTEGER NOT NULL, asset_id TEXT NOT NULL, market_name TEXT NOT NULL, "
                   "link TEXT NOT NULL, price_text TEXT NOT NULL, time_text TEXT NOT NULL, "
                   "PRIMARY KEY (segment, position)) STRICT, WITHOUT ROWID"},
    {"trades", "CREATE TABLE trades (segment INTEGER NOT NULL, position INTEGER NOT NULL, "
               "settled INTEGER NOT NULL, trade_id TEXT NOT NULL, time_init INTEGER NOT NULL, "
               "PRIMARY KEY (segment, position)) STRICT, WITHOUT ROWID"},
    {"trade_assets", "CREATE TABLE trade_assets (segment INTEGER NOT NULL, "
                     "position INTEGER NOT NULL, number INTEGER NOT NULL, "
                     "new_asset_id TEXT NOT NULL, asset_id TEXT NOT NULL, "
                     "class_key TEXT NOT NULL, PRIMARY KEY (segment, position, number)) STRICT, "
                     "WITHOUT ROWID"},
    {"trade_names",
     "CREATE TABLE trade_names (segment INTEGER NOT NULL, position INTEGER NOT NULL, "
     "number INTEGER NOT NULL, class_key TEXT NOT NULL, "
     "market_hash_name TEXT NOT NULL, PRIMARY KEY (segment, position, number)) "
     "STRICT, WITHOUT ROWID"},
    {"market_events", "CREATE TABLE market_events (segment INTEGER NOT NULL, "
                      "position INTEGER NOT NULL, settled INTEGER NOT NULL, "
                      "listing_id TEXT NOT NULL, purchase_id TEXT NOT NULL, "
                      "event_type INTEGER NOT NULL, time_event INTEGER NOT NULL, "
                      "PRIMARY KEY (segment, position)) STRICT, WITHOUT ROWID"},
    {"market_purchases",
     "CREATE TABLE market_purchases (segment INTEGER NOT NULL, position INTEGER NOT NULL, "
     "number INTEGER NOT NULL, matched INTEGER NOT NULL, member_name TEXT NOT NULL, "
     "new_id TEXT NOT NULL, amount TEXT NOT NULL, paid_amount INTEGER NOT NULL, "
     "paid_fee INTEGER NOT NULL, sold_seconds INTEGER, sold_nanos INTEGER NOT NULL, "
     "PRIMARY KEY (segment, position, number)) STRICT, WITHOUT ROWID"},
}};

constexpr const char* segmentIndex =
    "CREATE INDEX segments_by_account ON segments (history, account)";

OrSqlite<std::int64_t> pragmaNumber(Database& database, const char* pragma) {
    auto rows = allRows(database, std::string("PRAGMA ") + pragma, {});
    if (const SqliteError* failed = failureOf(rows))
        return *failed;
    const auto& read = std::get<std::vector<std::vector<StoredValue>>>(rows);
    const auto* number =
        read.size() == 1 && read[0].size() == 1 ? std::get_if<std::int64_t>(&read[0][0]) : nullptr;
    return number == nullptr ? 0 : *number;
}

// Whether the file's schema holds exactly the tables and the index this program creates.
OrSqlite<bool> schemaIsOurs(Database& database) {
    auto rows =
        allRows(database, "SELECT name, sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", {});
    if (const SqliteError* failed = failureOf(rows))
        return *failed;
    const auto& read = std::get<std::vector<std::vector<StoredValue>>>(rows);
    if (read.size() != tables.size() + 1)
        return false;
    for (const auto& row : read) {
        const auto* name = std::get_if<std::string>(&row[0]);
        const auto* sql = std::get_if<std::string>(&row[1]);
        if (name == nullptr || sql == nullptr)
            return false;
        bool known = *name == "segments_by_account" && *sql == segmentIndex;
        for (const Table& table : tables)
            known = known || (*name == table.name && *sql == table.sql);
        if (!known)
            return false;
    }
    return true;
}

} // namespace

OrSqlite<StoreShape> storeShape(Database& database) {
    const auto application = pragmaNumber(database, "application_id");
    const auto version = pragmaNumber(database, "user_version");
    // Every table ever created counts a change of the schema.
    const auto changes = pragmaNumber(database, "schema_version");
    for (const auto* read : {&application, &version, &changes})
        if (const SqliteError* failed = failureOf(*read))
            return *failed;
    const std::int64_t id = std::get<std::int64_t>(application);
    const std::int64_t schemaVersion = std::get<std::int64_t>(version);
    if (id == 0 && schemaVersion == 0 && std::get<std::int64_t>(changes) == 0)
        return StoreShape::empty;
    if (id != storeApplicationID)
        return StoreShape::foreign;
    if (schemaVersion > storeSchemaVersion)
        return StoreShape::newer;
    if (schemaVersion < storeSchemaVersion)
        return StoreShape::foreign;
    const auto ours = schemaIsOurs(database);
    if (const SqliteError* failed = failureOf(ours))
        return *failed;
    return std::get<bool>(ours) ? StoreShape::current : StoreShape::foreign;
}

MaybeSqlite createSchema(Database& database) {
    std::string sql = "BEGIN IMMEDIATE;";
    for (const Table& table : tables)
        sql += std::string(table.sql) + ";";
    sql += std::string(segmentIndex) + ";";
    sql += "PRAGMA application_id = " + std::to_string(storeApplicationID) + ";";
    sql += "PRAGMA user_version = " + std::to_string(storeSchemaVersion) + ";";
    sql += "COMMIT;";
    if (MaybeSqlite failed = execute(database, sql)) {
        (void)execute(database, "ROLLBACK");
        return failed;
    }
    return std::nullopt;
}

} // namespace skinledger
