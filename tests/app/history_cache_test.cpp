// Runs with the history store against a generated history that changes between them: each ends in
// the workbook, cell for cell, of a run without the store against the same sites, whatever
// changed (new records, a trade reversed, settled records changed or gone, a total that fell, the
// dates moved, another account, a store file damaged, read-only or held by another copy).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "common/time/point_in_time.hpp"
#include "platform/platform.hpp"
#include "store/store_file.hpp"
#include "support/history_site.hpp"

namespace skinledger {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t day = 86400;
const std::int64_t now = platform::now().seconds;
// The first run happens a month before the second one, when the history ended.
const std::int64_t firstRun = now - 30 * day;

// About three BUFF pages, six trade pages and five market pages, and a month more.
HistoryShape shape(std::vector<std::string> changes = {}) {
    return {.seed = 7,
            .newest = firstRun - 3600,
            .spanDays = 400,
            .sales = 250,
            .trades = 300,
            .events = 450,
            .later = {{.days = 30, .sales = 20, .trades = 30, .events = 40}},
            .changes = std::move(changes)};
}

HistoryShape firstShape() {
    HistoryShape first = shape();
    first.later.clear();
    return first;
}

// The newest record that the first run stored as settled: the second run meets the store there.
std::string atTheStore(const char* kind, const char* history) {
    return std::string("{\"kind\": \"") + kind + "\", \"history\": \"" + history +
           "\", \"before\": " + std::to_string(firstRun - 10 * day) + "}";
}

// A date setting some days before now, in the runs' zone.
std::string daysAgo(int days) {
    return formatDateTime(PointInTime{.seconds = now - days * day, .offsetSeconds = 8 * 3600}, ':');
}

void expectSameWorkbook(const HistoryRun& run, const HistoryRun& reference, const char* what) {
    EXPECT_EQ(run.child.exitCode, 0) << what << "\n" << run.child.out;
    ASSERT_FALSE(reference.sheet.empty()) << what << "\n" << reference.child.out;
    EXPECT_TRUE(run.sheet == reference.sheet) << what << "\n" << run.child.out;
    EXPECT_TRUE(run.strings == reference.strings) << what;
}

bool anyLineWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

std::string storePath(const std::string& directory) {
    return directory + "/" + storeFileName;
}

// What is done to the store between the runs, and while the second one runs.
struct Meanwhile {
    std::function<void(const std::string& store)> spoil; // nothing by default
    bool held = false;                                   // another copy holds the store open
    bool readOnly = false;                               // the store cannot be written
};

const Meanwhile untouched;

const Meanwhile truncated{
    .spoil = [](const std::string& store) { fs::resize_file(store, fs::file_size(store) / 2); }};
const Meanwhile garbage{
    .spoil = [](const std::string& store) { writeTextFile(store, std::string(70000, '\x5a')); }};
const Meanwhile anotherDatabase{.spoil = [](const std::string& store) {
    fs::remove(store);
    Database other = std::get<Database>(openDatabase(store));
    EXPECT_EQ(execute(other, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts "
                             "VALUES ('someone')"),
              std::nullopt);
}};
const Meanwhile readOnly{.spoil = [](const std::string& store) { ::chmod(store.c_str(), 0444); },
                         .readOnly = true};
const Meanwhile held{.held = true};

TEST(HistoryCache, EachChangeBetweenTwoRunsEndsInTheWorkbookOfAFullRead) {
    struct Case {
        const char* what;
        std::vector<std::string> changes; // the sites of the second run
        RunSettings first, second;
        const Meanwhile& meanwhile;
        const char* line; // a line the second run prints about the store; "" for none in particular
        bool fewerRequests;
    };
    const RunSettings steamLater{.steamStart = daysAgo(200)};
    const RunSettings buffLater{.buffStart = daysAgo(150)};
    const RunSettings buffEndEarlier{.buffEnd = daysAgo(20)};
    const Case cases[] = {
        {"new records only", {}, {}, {}, untouched, "本地历史记录省去了", true},
        {"a trade reversed inside the ten days",
         {"{\"kind\": \"reverse\", \"before\": " + std::to_string(now - 3 * day) + "}"},
         {},
         {},
         untouched,
         "",
         true},
        {"a settled trade changed",
         {atTheStore("change", "trades")},
         {},
         {},
         untouched,
         "已确定的记录在网站上被改动或删除",
         false},
        {"a settled market event gone",
         {atTheStore("remove", "events")},
         {},
         {},
         untouched,
         "已确定的记录在网站上被改动或删除",
         false},
        {"a settled sale changed",
         {atTheStore("change", "sales")},
         {},
         {},
         untouched,
         "已确定的记录在网站上被改动或删除",
         false},
        {"a market total lower than stored",
         {"{\"kind\": \"total\", \"history\": \"events\", \"by\": 100}"},
         {},
         {},
         untouched,
         "总数比本地记录的少",
         false},
        {"a trade total lower than stored",
         {"{\"kind\": \"total\", \"history\": \"trades\", \"by\": 100}"},
         {},
         {},
         untouched,
         "总数比本地记录的少",
         false},
        {"steamStart later", {}, {}, steamLater, untouched, "", true},
        {"steamStart earlier", {}, steamLater, {}, untouched, "", false},
        {"buffStart later", {}, {}, buffLater, untouched, "", true},
        {"buffStart earlier", {}, buffLater, {}, untouched, "", false},
        {"buffEnd earlier", {}, {}, buffEndEarlier, untouched, "", true},
        {"buffEnd later", {}, buffEndEarlier, {}, untouched, "", true},
        {"the store cut short", {}, {}, {}, truncated, "已改名为", false},
        {"the store overwritten with garbage", {}, {}, {}, garbage, "不是SQLite数据库", false},
        {"the store replaced by another database",
         {},
         {},
         {},
         anotherDatabase,
         "不是本程序的历史记录文件",
         false},
        {"the store read-only", {}, {}, {}, readOnly, "无法写入", false},
        {"the store held by another copy", {}, {}, {}, held, "正被另一个运行中的", false},
    };
    for (const Case& c : cases) {
        HistorySite site(firstShape());
        TempDir dir;
        const HistoryRun first = site.run(dir.path, firstRun, c.first);
        EXPECT_EQ(first.child.exitCode, 0) << c.what << "\n" << first.child.out;
        if (c.meanwhile.spoil)
            c.meanwhile.spoil(storePath(dir.path));
        const std::string before = readTextFile(storePath(dir.path));
        std::optional<StoreFile> holder;
        if (c.meanwhile.held)
            holder = openStoreFile(dir.path, now);
        site.serve(shape(c.changes));
        const HistoryRun second =
            site.run(dir.path, now, c.second, {.asOwnerOnly = c.meanwhile.readOnly});
        holder.reset();
        const HistoryRun reference = site.fullRead(now, c.second);
        expectSameWorkbook(second, reference, c.what);
        if (*c.line) {
            EXPECT_TRUE(anyLineWith(storeLines(second.child.out), c.line)) << c.what << "\n"
                                                                           << second.child.out;
        }
        if (c.fewerRequests) {
            EXPECT_LT(second.requests, reference.requests) << c.what;
        }
        if (c.meanwhile.readOnly) {
            EXPECT_TRUE(readTextFile(storePath(dir.path)) == before) << c.what;
        }
    }
}

// Another account's run in the same folder keeps records of its own, and the first account's
// next run still reads only what is new for it.
TEST(HistoryCache, AnotherAccountInTheFolderKeepsRecordsOfItsOwn) {
    HistorySite site(firstShape());
    TempDir dir;
    EXPECT_EQ(site.run(dir.path, firstRun).child.exitCode, 0);
    site.serve(shape());
    site.accounts("U5678", "otherLogin");
    const HistoryRun other = site.run(dir.path, now);
    const HistoryRun otherReference = site.fullRead(now);
    expectSameWorkbook(other, otherReference, "the other account");
    EXPECT_GE(other.requests, otherReference.requests) << "nothing of the first account's used";
    site.accounts("U1234", "steamLogin");
    const HistoryRun again = site.run(dir.path, now + 3600);
    expectSameWorkbook(again, site.fullRead(now + 3600), "the first account again");
    EXPECT_LT(again.requests, otherReference.requests / 2);
}

// --refresh reads everything and replaces the store's records; the next run uses the new ones.
TEST(HistoryCache, RefreshReadsInFullAndReplacesTheStoredRecords) {
    HistorySite site(firstShape());
    TempDir dir;
    EXPECT_EQ(site.run(dir.path, firstRun).child.exitCode, 0);
    site.serve(shape());
    const HistoryRun reference = site.fullRead(now);
    const HistoryRun refreshed = site.run(dir.path, now, {}, {.arguments = {"--refresh"}});
    expectSameWorkbook(refreshed, reference, "refreshed");
    EXPECT_EQ(refreshed.requests, reference.requests);
    const HistoryRun next = site.run(dir.path, now + 60);
    expectSameWorkbook(next, site.fullRead(now + 60), "after the refresh");
    EXPECT_LT(next.requests, reference.requests / 2);
    // Without the setting --refresh is a plain run that writes no store.
    TempDir plain;
    const HistoryRun without =
        site.run(plain.path, now, {.historyCache = false}, {.arguments = {"--refresh"}});
    expectSameWorkbook(without, reference, "--refresh without the setting");
    EXPECT_FALSE(fs::exists(storePath(plain.path)));
}

} // namespace

} // namespace skinledger
