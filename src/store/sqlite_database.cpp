// The SQLite calls: connections, statements, values in and out, and failures named by kind.
#include "store/sqlite_database.hpp"

#include <sqlite3.h>

namespace skinledger {

namespace {

SqliteFault faultOf(int code) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return SqliteFault::busy;
    case SQLITE_NOTADB:
        return SqliteFault::notDatabase;
    case SQLITE_CORRUPT:
        return SqliteFault::corrupt;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return SqliteFault::readOnly;
    case SQLITE_CANTOPEN:
        return SqliteFault::cannotOpen;
    case SQLITE_FULL:
        return SqliteFault::full;
    default:
        return SqliteFault::other;
    }
}

int bindValue(sqlite3_stmt* statement, int index, const StoredValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return sqlite3_bind_int64(statement, index, *integer);
    if (const auto* real = std::get_if<double>(&value))
        return sqlite3_bind_double(statement, index, *real);
    if (const auto* text = std::get_if<std::string>(&value))
        return sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    if (const auto* blob = std::get_if<Blob>(&value))
        return sqlite3_bind_blob64(statement, index, blob->bytes.data(), blob->bytes.size(),
                                   SQLITE_TRANSIENT);
    return sqlite3_bind_null(statement, index);
}

StoredValue columnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(statement, column)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return std::string(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(size));
    }
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        const int size = sqlite3_column_bytes(statement, column);
        return Blob{std::string(bytes == nullptr ? "" : bytes, static_cast<std::size_t>(size))};
    }
    default:
        return std::monostate{};
    }
}

} // namespace

Database& Database::operator=(Database&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

// Statements are finalized before their connection: sqlite3_close_v2 waits for them anyway.
Database::~Database() {
    sqlite3_close_v2(handle_);
}

Statement& Statement::operator=(Statement&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(handle_);
}

SqliteError lastError(Database& database, std::string_view step) {
    const int code = sqlite3_extended_errcode(database.handle());
    return {faultOf(code), std::string(step) + ": " + sqlite3_errmsg(database.handle())};
}

OrSqlite<Database> openDatabase(const std::string& path) {
    sqlite3* handle = nullptr;
    const int code =
        sqlite3_open_v2(path.c_str(), &handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    Database database(handle);
    if (code != SQLITE_OK) {
        if (handle == nullptr)
            return SqliteError{faultOf(code), "open: " + std::string(sqlite3_errstr(code))};
        return lastError(database, "open");
    }
    sqlite3_extended_result_codes(handle, 1);
    return database;
}

MaybeSqlite execute(Database& database, std::string_view sql) {
    if (sqlite3_exec(database.handle(), std::string(sql).c_str(), nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return lastError(database, sql.substr(0, sql.find_first_of(" ;")));
    return std::nullopt;
}

OrSqlite<Statement> prepare(Database& database, std::string_view sql) {
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v3(database.handle(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &handle, nullptr) != SQLITE_OK)
        return lastError(database, "prepare");
    return Statement(handle);
}

MaybeSqlite bindAll(Database& database, Statement& statement,
                    const std::vector<StoredValue>& values) {
    sqlite3_reset(statement.handle());
    sqlite3_clear_bindings(statement.handle());
    int index = 1;
    for (const StoredValue& value : values)
        if (bindValue(statement.handle(), index++, value) != SQLITE_OK)
            return lastError(database, "bind");
    return std::nullopt;
}

OrSqlite<std::optional<std::vector<StoredValue>>> nextRow(Database& database,
                                                          Statement& statement) {
    const int code = sqlite3_step(statement.handle());
    if (code == SQLITE_DONE)
        return std::optional<std::vector<StoredValue>>();
    if (code != SQLITE_ROW)
        return lastError(database, "step");
    std::vector<StoredValue> row;
    const int columns = sqlite3_column_count(statement.handle());
    for (int column = 0; column < columns; ++column)
        row.push_back(columnValue(statement.handle(), column));
    return std::optional<std::vector<StoredValue>>(std::move(row));
}

MaybeSqlite runRow(Database& database, Statement& statement,
                   const std::vector<StoredValue>& values) {
    if (MaybeSqlite failed = bindAll(database, statement, values))
        return failed;
    const int code = sqlite3_step(statement.handle());
    const MaybeSqlite result =
        code == SQLITE_DONE || code == SQLITE_ROW ? MaybeSqlite() : lastError(database, "step");
    sqlite3_reset(statement.handle());
    return result;
}

OrSqlite<std::vector<std::vector<StoredValue>>> allRows(Database& database, std::string_view sql,
                                                        const std::vector<StoredValue>& values) {
    OrSqlite<Statement> prepared = prepare(database, sql);
    if (const SqliteError* failed = failureOf(prepared))
        return *failed;
    Statement& statement = std::get<Statement>(prepared);
    if (MaybeSqlite failed = bindAll(database, statement, values))
        return *failed;
    std::vector<std::vector<StoredValue>> rows;
    for (;;) {
        auto row = nextRow(database, statement);
        if (const SqliteError* failed = failureOf(row))
            return *failed;
        auto& next = std::get<std::optional<std::vector<StoredValue>>>(row);
        if (!next)
            return rows;
        rows.push_back(std::move(*next));
    }
}

bool isReadOnly(Database& database) {
    return sqlite3_db_readonly(database.handle(), "main") == 1;
}

} // namespace skinledger
