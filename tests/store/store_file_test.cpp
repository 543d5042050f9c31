// The history store's file: made new with modes for its owner alone, used when it is this
// program's, moved aside (never deleted) when it cannot be trusted, and left alone while another
// copy of the program holds it.
#include "store/store_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "store/schema.hpp"
#include "support/child_process.hpp"

namespace skinledger {

namespace {

namespace fs = std::filesystem;

// 2024-03-05 06:07:08 in the zone the test sets.
constexpr std::int64_t runStart = 1709618828;

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

StoredValue valueOf(Database& database, const std::string& sql) {
    auto rows = allRows(database, sql, {});
    EXPECT_EQ(failureOf(rows), nullptr) << sql;
    const auto* read = std::get_if<std::vector<std::vector<StoredValue>>>(&rows);
    return read != nullptr && !read->empty() ? read->front().front() : StoredValue();
}

// A store as this program leaves it, with one segment row in it.
void writeStore(const std::string& directory) {
    StoreFile file = openStoreFile(directory, runStart);
    ASSERT_TRUE(file.database.has_value());
    EXPECT_EQ(execute(*file.database,
                      "INSERT INTO segments (history, account, reaches_end, written_at) "
                      "VALUES ('trades', 'someone', 1, 5)"),
              std::nullopt);
}

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    TempDir dir;
    std::string path() const { return dir.file(storeFileName); }
};

TEST_F(StoreFileTest, ANewStoreHasTheSchemaInWalModeForItsOwnerAlone) {
    ::umask(022);
    StoreFile file = openStoreFile(dir.path, runStart);
    ASSERT_TRUE(file.database.has_value());
    EXPECT_TRUE(file.notices.empty());
    EXPECT_EQ(valueOf(*file.database, "PRAGMA journal_mode"), StoredValue(std::string("wal")));
    EXPECT_EQ(valueOf(*file.database, "PRAGMA synchronous"), StoredValue(std::int64_t{2}));
    EXPECT_EQ(valueOf(*file.database, "PRAGMA user_version"), StoredValue(storeSchemaVersion));
    EXPECT_EQ(valueOf(*file.database, "PRAGMA application_id"), StoredValue(storeApplicationID));
    EXPECT_EQ(execute(*file.database, "INSERT INTO segments (history, account, reaches_end, "
                                      "written_at) VALUES ('buff_sales', 'u', 0, 1)"),
              std::nullopt);
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(modeOf(path() + "-wal"), 0600u);
    // The WAL's index lives in the process while it holds the file: no -shm beside it.
    EXPECT_FALSE(fs::exists(path() + "-shm"));
}

TEST_F(StoreFileTest, AStoreKeptOpenToOthersIsKeptToItsOwnerWhenOpened) {
    writeStore(dir.path);
    ::chmod(path().c_str(), 0644);
    StoreFile file = openStoreFile(dir.path, runStart);
    ASSERT_TRUE(file.database.has_value());
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_EQ(valueOf(*file.database, "SELECT account FROM segments"),
              StoredValue(std::string("someone")));
}

TEST_F(StoreFileTest, AnUntrustedFileIsMovedAsideUnchangedAndANewStoreMade) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage", [](const std::string& p) { writeTextFile(p, std::string(5000, 'x')); },
         "不是SQLite数据库"},
        {"cut short", [](const std::string& p) { fs::resize_file(p, 4096 + 100); }, "数据库已损坏"},
        {"another program's database",
         [](const std::string& p) {
             fs::remove(p);
             Database other = std::get<Database>(openDatabase(p));
             EXPECT_EQ(execute(other, "CREATE TABLE notes (text TEXT); INSERT INTO notes "
                                      "VALUES ('mine')"),
                       std::nullopt);
         },
         "不是本程序的历史记录文件"},
        {"a newer schema",
         [](const std::string& p) {
             Database store = std::get<Database>(openDatabase(p));
             EXPECT_EQ(execute(store, "PRAGMA user_version = 2"), std::nullopt);
         },
         "由更新版本的程序写入"},
        {"a table changed by hand",
         [](const std::string& p) {
             Database store = std::get<Database>(openDatabase(p));
             EXPECT_EQ(execute(store, "ALTER TABLE trades ADD COLUMN note TEXT"), std::nullopt);
         },
         "不是本程序的历史记录文件"},
    };
    for (const Case& c : cases) {
        TempDir here;
        writeStore(here.path);
        const std::string store = here.file(storeFileName);
        c.spoil(store);
        const std::string before = readTextFile(store);
        StoreFile file = openStoreFile(here.path, runStart);
        ASSERT_TRUE(file.database.has_value()) << c.what;
        ASSERT_EQ(file.notices.size(), 1u) << c.what;
        const std::string aside = std::string(storeFileName) + ".broken-20240305-060708";
        EXPECT_EQ(file.notices[0], std::string("本地历史记录skinledger-history.sqlite无法使用(") +
                                       c.reason + ")，已改名为" + aside +
                                       "保留，新建一个并读取全部记录")
            << c.what;
        EXPECT_TRUE(readTextFile(here.file(aside)) == before) << c.what;
        EXPECT_EQ(valueOf(*file.database, "SELECT count(*) FROM segments"),
                  StoredValue(std::int64_t{0}))
            << c.what;
    }
}

TEST_F(StoreFileTest, ASecondBrokenStoreInTheSameSecondGetsANameOfItsOwn) {
    for (int run = 0; run < 2; ++run) {
        writeTextFile(path(), "not a database");
        StoreFile file = openStoreFile(dir.path, runStart);
        ASSERT_TRUE(file.database.has_value());
    }
    const std::string aside = std::string(storeFileName) + ".broken-20240305-060708";
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{storeFileName, aside, aside + "-2"}));
}

TEST_F(StoreFileTest, AStoreThatAnotherCopyHoldsIsLeftAlone) {
    StoreFile first = openStoreFile(dir.path, runStart);
    ASSERT_TRUE(first.database.has_value());
    StoreFile second = openStoreFile(dir.path, runStart);
    EXPECT_FALSE(second.database.has_value());
    EXPECT_EQ(second.notices,
              std::vector<std::string>{"本地历史记录skinledger-history.sqlite正被另一个运行中的"
                                       "skinledger(或其他程序)使用，本次不使用它，读取全部记录"});
    first.database.reset();
    StoreFile third = openStoreFile(dir.path, runStart);
    EXPECT_TRUE(third.database.has_value());
    EXPECT_TRUE(third.notices.empty());
}

TEST_F(StoreFileTest, AStoreThatCannotBeWrittenIsLeftAlone) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes files whatever their mode";
    writeStore(dir.path);
    ::chmod(path().c_str(), 0400);
    const std::string before = readTextFile(path());
    StoreFile file = openStoreFile(dir.path, runStart);
    EXPECT_FALSE(file.database.has_value());
    ASSERT_EQ(file.notices.size(), 1u);
    EXPECT_TRUE(file.notices[0].starts_with("本地历史记录skinledger-history.sqlite无法写入("))
        << file.notices[0];
    EXPECT_EQ(readTextFile(path()), before);
}

} // namespace

} // namespace skinledger
