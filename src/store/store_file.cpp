// Opening the history store: modes, the lock held for the whole run, WAL with full synchronous
// commits, the file's own check and its schema; and what becomes of a file that fails them.
#include "store/store_file.hpp"

#include <variant>

#include "common/text/format_text.hpp"
#include "common/time/point_in_time.hpp"
#include "platform/platform.hpp"
#include "store/schema.hpp"

namespace skinledger {

namespace {

// Why a file is not used as it is.
enum class Refusal {
    locked,     // another copy of the program (or another program) holds it
    unwritable, // it cannot be opened for writing, or kept to its owner
    broken,     // it cannot be trusted: moved aside
};

struct Refused {
    Refusal refusal;
    std::string reason; // in Chinese, for the user
};

const char* const sideFiles[] = {"", "-wal", "-shm"};

Refused refusedFor(const SqliteError& error) {
    switch (error.fault) {
    case SqliteFault::busy:
        return {Refusal::locked, error.text};
    case SqliteFault::notDatabase:
        return {Refusal::broken, "不是SQLite数据库"};
    case SqliteFault::corrupt:
        return {Refusal::broken, "数据库已损坏"};
    default:
        return {Refusal::unwritable, error.text};
    }
}

MaybeFailure<Refused> keptToOwner(const std::string& path) {
    for (const char* suffix : sideFiles)
        if (MaybeError failed = platform::restrictToOwner(path + suffix))
            return Refused{Refusal::unwritable, describe(*failed)};
    return std::nullopt;
}

// Exclusive locking mode keeps the locks from the first access until the connection closes, so a
// second copy started meanwhile finds the file busy; it also keeps WAL's index in memory, so no
// -shm file is made. Set before anything is read, it changes nothing in the file.
MaybeFailure<Refused> exclusively(Database& database) {
    if (MaybeSqlite failed = execute(database, "PRAGMA locking_mode = EXCLUSIVE"))
        return refusedFor(*failed);
    return std::nullopt;
}

// The first write to a file that passed its checks: WAL, full synchronous commits, and the
// exclusive lock taken now and held for the run.
MaybeFailure<Refused> lockForTheRun(Database& database) {
    auto mode = allRows(database, "PRAGMA journal_mode = WAL", {});
    if (const SqliteError* failed = failureOf(mode))
        return refusedFor(*failed);
    const auto& rows = std::get<std::vector<std::vector<StoredValue>>>(mode);
    if (isReadOnly(database) || rows.size() != 1 || rows[0].size() != 1 ||
        rows[0][0] != StoredValue(std::string("wal")))
        return Refused{Refusal::unwritable, "只读"};
    if (MaybeSqlite failed =
            execute(database, "PRAGMA synchronous = FULL; BEGIN EXCLUSIVE; COMMIT"))
        return refusedFor(*failed);
    return std::nullopt;
}

MaybeFailure<Refused> checkedWhole(Database& database) {
    auto check = allRows(database, "PRAGMA quick_check", {});
    if (const SqliteError* failed = failureOf(check))
        return refusedFor(*failed);
    const auto& rows = std::get<std::vector<std::vector<StoredValue>>>(check);
    if (rows.size() != 1 || rows[0].size() != 1 || rows[0][0] != StoredValue(std::string("ok")))
        return Refused{Refusal::broken, "数据库已损坏"};
    return std::nullopt;
}

// A file is only read until it has passed: another program's database is left as it was.
MaybeFailure<Refused> withOurSchema(Database& database) {
    auto shape = storeShape(database);
    if (const SqliteError* failed = failureOf(shape))
        return refusedFor(*failed);
    switch (std::get<StoreShape>(shape)) {
    case StoreShape::empty:
        if (MaybeFailure<Refused> refused = lockForTheRun(database))
            return refused;
        if (MaybeSqlite failed = createSchema(database))
            return refusedFor(*failed);
        return std::nullopt;
    case StoreShape::current:
        return lockForTheRun(database);
    case StoreShape::newer:
        return Refused{Refusal::broken, "由更新版本的程序写入"};
    case StoreShape::foreign:
        return Refused{Refusal::broken, "不是本程序的历史记录文件"};
    }
    return std::nullopt;
}

OrFailure<Database, Refused> openChecked(const std::string& path) {
    if (MaybeFailure<Refused> refused = keptToOwner(path))
        return *refused;
    OrSqlite<Database> opened = openDatabase(path);
    if (const SqliteError* failed = failureOf(opened))
        return refusedFor(*failed);
    Database database = std::move(std::get<Database>(opened));
    // SQLite has made the file if it was absent; its WAL file takes its mode.
    if (MaybeFailure<Refused> refused = keptToOwner(path))
        return *refused;
    for (auto step : {exclusively, checkedWhole, withOurSchema})
        if (MaybeFailure<Refused> refused = step(database))
            return *refused;
    return database;
}

// Moves the file and the files beside it that SQLite reads with it, so that a new store at the
// old name cannot take up the broken one's journal.
MaybeError moveAside(const std::string& path, const std::string& aside) {
    for (const char* suffix : sideFiles) {
        if (platform::pathKind(path + suffix) == platform::PathKind::missing)
            continue;
        if (MaybeError failed = platform::replaceFile(path + suffix, aside + suffix))
            return failed;
    }
    return std::nullopt;
}

std::string unusedLine(const std::string& name, const Refused& refused) {
    if (refused.refusal == Refusal::locked)
        return formatText("本地历史记录%s正被另一个运行中的skinledger(或其他程序)使用，"
                          "本次不使用它，读取全部记录",
                          name.c_str());
    return formatText("本地历史记录%s无法写入(%s)，本次不使用它，读取全部记录", name.c_str(),
                      refused.reason.c_str());
}

} // namespace

std::string brokenStoreName(const std::string& storePath, std::int64_t nowSeconds) {
    const CivilTime at = civilTime(localTimeAt(nowSeconds));
    return storePath + formatText(".broken-%04lld%02d%02d-%02d%02d%02d",
                                  static_cast<long long>(at.year), at.month, at.day, at.hour,
                                  at.minute, at.second);
}

StoreFile openStoreFile(const std::string& directory, std::int64_t nowSeconds) {
    const std::string path = platform::joinPath(directory, storeFileName);
    StoreFile file;
    auto opened = openChecked(path);
    if (auto* database = std::get_if<Database>(&opened)) {
        file.database = std::move(*database);
        return file;
    }
    const Refused refused = std::get<Refused>(opened);
    if (refused.refusal != Refusal::broken) {
        file.notices.push_back(unusedLine(storeFileName, refused));
        return file;
    }
    std::string aside = brokenStoreName(path, nowSeconds);
    for (int n = 2; platform::pathKind(aside) != platform::PathKind::missing; ++n)
        aside = brokenStoreName(path, nowSeconds) + "-" + std::to_string(n);
    if (MaybeError failed = moveAside(path, aside)) {
        file.notices.push_back(unusedLine(storeFileName, {Refusal::unwritable, describe(*failed)}));
        return file;
    }
    file.notices.push_back(formatText(
        "本地历史记录%s无法使用(%s)，已改名为%s保留，新建一个并读取全部记录", storeFileName,
        refused.reason.c_str(), platform::lastPathElement(aside).c_str()));
    auto again = openChecked(path);
    if (auto* database = std::get_if<Database>(&again))
        file.database = std::move(*database);
    else
        file.notices.push_back(unusedLine(storeFileName, std::get<Refused>(again)));
    return file;
}

} // namespace skinledger
