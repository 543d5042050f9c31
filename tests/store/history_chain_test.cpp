// A history read with the store, page by page, gives the records a full read gives, in the same
// order, whatever happened between the runs: new records at the top, a stopped run, a reading
// that went less far, a settled record changed, a total that fell, records landing while pages
// are read. Each case runs on a real store file with pages of ten sales.
#include "store/history_chain.hpp"

#include <gtest/gtest.h>

#include "common/time/point_in_time.hpp"
#include "store/store_file.hpp"
#include "support/child_process.hpp"

namespace skinledger {

namespace {

constexpr std::size_t pageSize = 10;
constexpr std::int64_t day = 86400;
constexpr std::int64_t firstRun = 1700000000;

SaleRecord sale(int number, std::int64_t time) {
    return {.assetID = "a" + std::to_string(number),
            .marketName = "AK-47 | Redline",
            .link = "/goods/" + std::to_string(number),
            .priceText = std::to_string(number % 90 + 10),
            .timeText = formatDateTime(localTimeAt(time), ':')};
}

// `count` sales, newest first, one every `spacing` seconds back from `newest`.
std::vector<SaleRecord> history(int first, int count, std::int64_t newest, std::int64_t spacing) {
    std::vector<SaleRecord> sales;
    for (int n = 0; n < count; ++n)
        sales.push_back(sale(first + n, newest - n * spacing));
    return sales;
}

std::vector<SaleRecord> operator+(std::vector<SaleRecord> a, const std::vector<SaleRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How a run goes: when it stops, and how far back it reads (sales at or after `until`).
struct RunPlan {
    std::int64_t now = firstRun;
    std::optional<int> stopsAtPage;
    std::int64_t until = 0;
    bool refresh = false;
    std::optional<std::int64_t> total; // what each page says the whole history holds
    // Sales that land at the top just before this page is asked for.
    std::optional<std::pair<int, std::vector<SaleRecord>>> landing;
};

struct Reading {
    std::vector<SaleRecord> read;
    int requested = 0;
    int fromStore = 0;
    std::vector<std::string> mismatches;
    std::vector<std::string> setAside;
};

std::vector<SaleRecord> pageOf(const std::vector<SaleRecord>& site, int page) {
    const std::size_t from = std::min(site.size(), (std::size_t(page) - 1) * pageSize);
    return {site.begin() + from, site.begin() + std::min(site.size(), from + pageSize)};
}

// True when the page holds a sale older than the plan's limit: the reading ends after it.
bool reachesBack(const std::vector<SaleRecord>& page, const RunPlan& plan) {
    for (const SaleRecord& sale : page)
        if (recordTime(sale).value_or(0) < plan.until)
            return true;
    return false;
}

// Pages through the site as the BUFF reader does: a page after the last one is empty and ends
// the history.
Reading readWithStore(const std::string& directory, std::vector<SaleRecord> site,
                      const RunPlan& plan) {
    StoreFile file = openStoreFile(directory, plan.now);
    EXPECT_TRUE(file.database.has_value());
    Database& database = *file.database;
    auto [chain, problem] = startChain<SaleRecord>(
        database, {HistoryKind::buffSales, "user", pageSize, plan.now, plan.refresh, true});
    EXPECT_EQ(problem, std::nullopt);
    Reading reading;
    for (int page = 1;; ++page) {
        if (plan.stopsAtPage && page == *plan.stopsAtPage)
            break;
        std::vector<SaleRecord> records;
        if (std::optional<std::vector<SaleRecord>> stored = storedPage(chain, page)) {
            records = std::move(*stored);
        } else {
            if (plan.landing && plan.landing->first == page)
                site = plan.landing->second + site;
            records = pageOf(site, page);
            const Acceptance accepted =
                acceptPage(chain, database, page, records, PageFacts{records.empty(), plan.total});
            EXPECT_EQ(accepted.failure, std::nullopt);
            if (accepted.mismatch) {
                reading.mismatches.push_back(*accepted.mismatch);
                EXPECT_EQ(restartReading(chain, database, *accepted.mismatch).failure,
                          std::nullopt);
                reading.read.clear();
                page = 0;
                continue;
            }
        }
        reading.read.insert(reading.read.end(), records.begin(), records.end());
        const bool ended = records.empty() || reachesBack(records, plan);
        if (ended) {
            const Acceptance finished = finishReading(chain, database, records.empty());
            EXPECT_EQ(finished.mismatch, std::nullopt);
            if (finished.setAside)
                reading.setAside.push_back(*finished.setAside);
            break;
        }
    }
    reading.requested = chain.pagesRead;
    reading.fromStore = chain.pagesFromStore;
    return reading;
}

// What a full read gives: the site's sales up to and with the page that reaches back past the
// plan's limit, the sales that land while it reads moving the pages after them down.
std::vector<SaleRecord> fullRead(std::vector<SaleRecord> site, const RunPlan& plan) {
    std::vector<SaleRecord> read;
    for (int page = 1;; ++page) {
        if (plan.landing && plan.landing->first == page)
            site = plan.landing->second + site;
        const std::vector<SaleRecord> records = pageOf(site, page);
        read.insert(read.end(), records.begin(), records.end());
        if (records.empty() || reachesBack(records, plan))
            return read;
    }
}

class HistoryChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    TempDir dir;
};

// 95 sales, one a day, the newest a day before the first run.
const std::vector<SaleRecord> year = history(1000, 95, firstRun - day, day);

TEST_F(HistoryChainTest, AFirstRunReadsEverythingAndARepeatRunOnlyTheUnsettledTop) {
    const Reading first = readWithStore(dir.path, year, {});
    EXPECT_EQ(first.read, year);
    EXPECT_EQ(first.requested, 11); // ten pages and the empty one after them
    EXPECT_EQ(first.fromStore, 0);
    // A month later with nothing new: the first run's top ten days were not settled then, so the
    // first two pages are read again; the second of them meets the store.
    const Reading again = readWithStore(dir.path, year, {.now = firstRun + 30 * day});
    EXPECT_EQ(again.read, year);
    EXPECT_EQ(again.requested, 2);
    EXPECT_EQ(again.fromStore, 9);
    EXPECT_TRUE(again.mismatches.empty());
}

TEST_F(HistoryChainTest, EachChangeBetweenRunsEndsInTheRecordsOfAFullRead) {
    struct Case {
        const char* what;
        std::vector<SaleRecord> firstSite;
        RunPlan firstPlan;
        std::vector<SaleRecord> site;
        RunPlan plan;
        int requested;
        std::size_t mismatches;
        std::size_t setAside = 0;
    };
    const std::int64_t later = firstRun + 30 * day;
    // The second run meets the store at the second page, the first one whose sales were all
    // settled when the first run stored them; a change there is seen.
    std::vector<SaleRecord> changed = year;
    changed[15].priceText = "1";
    std::vector<SaleRecord> removed = year;
    removed.erase(removed.begin() + 15);
    // A sale changed on every page: no page meets the store, the whole history is read, and the
    // stored sales are set aside without a second reading.
    std::vector<SaleRecord> everyPage = year;
    for (std::size_t n = 5; n < everyPage.size(); n += pageSize)
        everyPage[n].priceText = "1";
    const std::vector<SaleRecord> month = history(5000, 27, later - 3600, day);
    // Three new sales move the pages: where the first run's reading ended, the store holds the
    // first three sales of a page and the site is asked for the whole page.
    const std::vector<SaleRecord> three = history(6000, 3, later - 3600, 60);
    std::vector<SaleRecord> seamChanged = three + year;
    seamChanged[3 + 48].priceText = "1";
    const RunPlan lessFar{.until = firstRun - 40 * day};
    const Case cases[] = {
        {"a month of new sales above the old ones", year, {}, month + year, {.now = later}, 5, 0},
        {"a first run stopped at its fifth page, resumed an hour later",
         year,
         {.stopsAtPage = 5},
         year,
         {.now = firstRun + 3600},
         9,
         0},
        {"a first run that read back less far",
         year,
         {.until = firstRun - 40 * day},
         year,
         {.now = later},
         8,
         0},
        {"a second run that reads back less far",
         year,
         {},
         year,
         {.now = later, .until = firstRun - 60 * day},
         2,
         0},
        {"a settled sale changed where the store is met",
         year,
         {},
         changed,
         {.now = later},
         3 + 11,
         1},
        {"a settled sale gone where the store is met",
         year,
         {},
         removed,
         {.now = later},
         3 + 11,
         1},
        {"new sales, and the store's end met inside a page",
         year,
         lessFar,
         three + year,
         {.now = later},
         3 + 6,
         0},
        {"a sale changed at the seam where the store ends",
         year,
         lessFar,
         seamChanged,
         {.now = later},
         3 + 1 + 11,
         1},
        {"a total lower than the one stored",
         year,
         {.total = 95},
         year,
         {.now = later, .total = 94},
         1 + 11,
         1},
        {"a settled sale changed on every page", year, {}, everyPage, {.now = later}, 11, 0, 1},
        {"read in full when asked", year, {}, month + year, {.now = later, .refresh = true}, 14, 0},
        {"sales landing while pages are read",
         year,
         {},
         month + year,
         {.now = later, .landing = std::pair{3, history(7000, 2, later, 60)}},
         5,
         0},
    };
    for (const Case& c : cases) {
        TempDir here;
        const Reading first = readWithStore(here.path, c.firstSite, c.firstPlan);
        EXPECT_TRUE(first.mismatches.empty()) << c.what;
        const Reading second = readWithStore(here.path, c.site, c.plan);
        EXPECT_TRUE(second.read == fullRead(c.site, c.plan)) << c.what;
        EXPECT_EQ(second.requested, c.requested) << c.what;
        EXPECT_EQ(second.mismatches.size(), c.mismatches) << c.what;
        EXPECT_EQ(second.setAside.size(), c.setAside) << c.what;
        // And a third run on the store the second one left reads what a full read does.
        const std::vector<SaleRecord> site =
            c.plan.landing ? c.plan.landing->second + c.site : c.site;
        const RunPlan plan{.now = c.plan.now + day, .until = c.plan.until};
        const Reading third = readWithStore(here.path, site, plan);
        EXPECT_TRUE(third.read == fullRead(site, plan)) << c.what;
        EXPECT_TRUE(third.mismatches.empty()) << c.what;
    }
}

} // namespace

} // namespace skinledger
