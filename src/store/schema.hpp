// The history store's tables, and what an opened file is as far as they are concerned: a new file,
// a store of this program's schema, one written by a newer program, or another program's database.
#pragma once

#include <cstdint>

#include "store/sqlite_database.hpp"

namespace skinledger {

// Written into the file's header (PRAGMA application_id): "sklg".
inline constexpr std::int64_t storeApplicationID = 0x736B6C67;
// PRAGMA user_version: raised whenever a table changes. A store of a higher version is never
// read, since this program cannot know what its tables mean.
inline constexpr std::int64_t storeSchemaVersion = 1;

enum class StoreShape {
    empty,   // no table yet: the schema is created
    current, // this program's tables, as it writes them
    newer,   // written by a newer program
    foreign, // another program's database, or tables changed by hand
};

OrSqlite<StoreShape> storeShape(Database& database);
// Creates the tables of an empty file in one transaction.
MaybeSqlite createSchema(Database& database);

} // namespace skinledger
