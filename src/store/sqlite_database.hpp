// A connection to one SQLite database and the statements run on it: the one place that speaks to
// the SQLite library, each failure turned into what went wrong and SQLite's words for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/result.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace skinledger {

// A value as SQLite holds it. A store that another program wrote, or a damaged one, may hold any
// of them in any column, whatever the schema says.
struct Blob {
    std::string bytes;
    bool operator==(const Blob&) const = default;
};
using StoredValue = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

// What kind of failure SQLite reported: the ones the store answers each in its own way.
enum class SqliteFault {
    busy,        // another connection holds the lock
    notDatabase, // the file is no SQLite database
    corrupt,     // it is one, damaged
    readOnly,    // it cannot be written
    cannotOpen,  // the file or its directory cannot be opened
    full,        // the disk is full
    other,
};

struct SqliteError {
    SqliteFault fault = SqliteFault::other;
    std::string text; // "<step>: <SQLite's message>"
    bool operator==(const SqliteError&) const = default;
};

template <class T> using OrSqlite = OrFailure<T, SqliteError>;
using MaybeSqlite = MaybeFailure<SqliteError>;

class Database {
public:
    Database() = default;
    explicit Database(sqlite3* handle) : handle_(handle) {}
    Database(Database&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();
    sqlite3* handle() const { return handle_; }

private:
    sqlite3* handle_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* handle) : handle_(handle) {}
    Statement(Statement&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    sqlite3_stmt* handle() const { return handle_; }

private:
    sqlite3_stmt* handle_ = nullptr;
};

// Opens the file for reading and writing, creating it when absent; URIs are not read, so a name
// is always a file name (UTF-8 on every system).
OrSqlite<Database> openDatabase(const std::string& path);
// Runs statements that give no rows, one after another.
MaybeSqlite execute(Database& database, std::string_view sql);
OrSqlite<Statement> prepare(Database& database, std::string_view sql);
// Binds the values to the parameters in order, after a reset.
MaybeSqlite bindAll(Database& database, Statement& statement,
                    const std::vector<StoredValue>& values);
// The next row's values, or none when the statement is done.
OrSqlite<std::optional<std::vector<StoredValue>>> nextRow(Database& database, Statement& statement);
// Binds, then steps through a statement that gives no rows.
MaybeSqlite runRow(Database& database, Statement& statement,
                   const std::vector<StoredValue>& values);
// Every row of a query run once.
OrSqlite<std::vector<std::vector<StoredValue>>> allRows(Database& database, std::string_view sql,
                                                        const std::vector<StoredValue>& values);
// The failure SQLite last reported on the connection, said as the step that failed.
SqliteError lastError(Database& database, std::string_view step);
// The connection cannot write the file (opened read-only by the system).
bool isReadOnly(Database& database);

} // namespace skinledger
