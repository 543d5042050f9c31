// A history's records written to the store page by page and read back: every field of every kind
// of record, a segment's tail moved after another's records, a fresh start that replaces the
// account's segments, and segments set aside, which are read no more. Another account's records
// are never mixed in.
#include "store/history_tables.hpp"

#include <gtest/gtest.h>

#include "store/store_file.hpp"
#include "support/child_process.hpp"

namespace skinledger {

namespace {

TradeRecord trade(int number) {
    const std::string n = std::to_string(number);
    return {.tradeID = "58203478623598" + n,
            .timeInit = 1704450000 - number,
            .given = {{"2734881" + n, "2611555" + n, "310776655:188530139"},
                      {"2734882" + n, "2611556" + n, ":"}},
            .names = {{"310776655:188530139", "AK-47 | Redline (Field-Tested)"}}};
}

EventRecord event(int number) {
    const std::string n = std::to_string(number);
    return {.listingID = "43811077" + n,
            .purchaseID = number % 2 ? "43811078" + n : "",
            .eventType = number % 2 ? 4 : 1,
            .timeEvent = 1704450000 - number,
            .purchases = {{.memberName = "43811077" + n + "_43811078" + n,
                           .newID = "2611555" + n,
                           .amount = "1",
                           .paidAmount = 1000 + number,
                           .paidFee = 150,
                           .soldSeconds = 1704450000 - number,
                           .soldNanos = 250}},
            .strays = {{.memberName = "1_2", .amount = "1", .paidAmount = 3}}};
}

template <class Record> std::vector<RecordRows> rowsOfAll(const std::vector<Record>& records) {
    std::vector<RecordRows> rows;
    for (std::size_t n = 0; n < records.size(); ++n)
        rows.push_back(rowsOf(n % 3 != 0, records[n]));
    return rows;
}

template <class Record>
std::vector<Segment<Record>> readBack(Database& database, HistoryKind kind,
                                      const std::string& account,
                                      ReadBack<Record> (*from)(const HistoryRows&)) {
    OrSqlite<HistoryRows> rows = readHistoryRows(database, kind, account);
    EXPECT_EQ(failureOf(rows), nullptr);
    ReadBack<Record> read = from(std::get<HistoryRows>(rows));
    EXPECT_EQ(failureOf(read), nullptr) << *failureOf(read);
    return std::get<std::vector<Segment<Record>>>(read);
}

class HistoryTablesTest : public ::testing::Test {
protected:
    TempDir dir;
    Database database = std::move(*openStoreFile(dir.path, 1704450000).database);

    std::int64_t commit(PageCommit page) {
        OrSqlite<std::int64_t> written = commitPage(database, page);
        EXPECT_EQ(failureOf(written), nullptr) << failureOf(written)->text;
        return std::get<std::int64_t>(written);
    }
};

TEST_F(HistoryTablesTest, EveryFieldOfTradesAndEventsComesBackInPageOrder) {
    std::vector<TradeRecord> trades;
    std::vector<EventRecord> events;
    for (int n = 0; n < 5; ++n) {
        trades.push_back(trade(n));
        events.push_back(event(n));
    }
    const std::int64_t tradeSegment = commit({.kind = HistoryKind::trades,
                                              .account = "login",
                                              .records = rowsOfAll(trades),
                                              .total = 5});
    commit({.kind = HistoryKind::marketEvents, .account = "login", .records = rowsOfAll(events)});
    commit({.kind = HistoryKind::trades, .account = "other", .records = rowsOfAll(trades)});

    const auto tradesRead = readBack(database, HistoryKind::trades, "login", tradesFrom);
    ASSERT_EQ(tradesRead.size(), 1u);
    EXPECT_EQ(tradesRead[0].id, tradeSegment);
    EXPECT_EQ(tradesRead[0].total, 5);
    EXPECT_EQ(tradesRead[0].settled, (std::vector<bool>{false, true, true, false, true}));
    ASSERT_EQ(tradesRead[0].records, trades);
    for (std::size_t n = 0; n < trades.size(); ++n)
        EXPECT_EQ(tradesRead[0].records[n].names, trades[n].names);
    const auto eventsRead = readBack(database, HistoryKind::marketEvents, "login", eventsFrom);
    ASSERT_EQ(eventsRead.size(), 1u);
    ASSERT_EQ(eventsRead[0].records, events);
    for (std::size_t n = 0; n < events.size(); ++n)
        EXPECT_EQ(eventsRead[0].records[n].strays, events[n].strays);
    EXPECT_TRUE(readBack(database, HistoryKind::buffSales, "login", salesFrom).empty());
}

TEST_F(HistoryTablesTest, AMovedTailFollowsTheNewRecordsAndTheRestOfItsSegmentGoes) {
    std::vector<TradeRecord> older;
    for (int n = 10; n < 20; ++n)
        older.push_back(trade(n));
    const std::int64_t old = commit({.kind = HistoryKind::trades,
                                     .account = "login",
                                     .records = rowsOfAll(older),
                                     .reachesEnd = true});
    const std::int64_t passed =
        commit({.kind = HistoryKind::trades, .account = "login", .records = rowsOfAll(older)});
    // This run read trades 8 to 13: its last page met the old segment at trade 12.
    std::vector<TradeRecord> read;
    for (int n = 8; n < 14; ++n)
        read.push_back(trade(n));
    const std::int64_t current = commit({.kind = HistoryKind::trades,
                                         .account = "login",
                                         .records = rowsOfAll(read),
                                         .removed = {passed},
                                         .moved = MovedTail{old, 4}});
    const auto segments = readBack(database, HistoryKind::trades, "login", tradesFrom);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].id, current);
    std::vector<TradeRecord> whole = read;
    whole.insert(whole.end(), older.begin() + 4, older.end());
    EXPECT_EQ(segments[0].records, whole);
    EXPECT_EQ(segments[0].settled.size(), whole.size());
}

TEST_F(HistoryTablesTest, AFreshStartReplacesAndSetAsideSegmentsAreReadNoMore) {
    const std::vector<SaleRecord> sales = {
        {"1", "AK-47", "/goods/1", "1.5", "2024-01-01 00:00:00"},
        {"", "印花", "/goods/2", "", ""},
    };
    commit({.kind = HistoryKind::buffSales, .account = "U1", .records = rowsOfAll(sales)});
    commit({.kind = HistoryKind::buffSales, .account = "U2", .records = rowsOfAll(sales)});
    const std::int64_t fresh = commit({.kind = HistoryKind::buffSales,
                                       .account = "U1",
                                       .records = rowsOfAll(sales),
                                       .replacing = true});
    auto segments = readBack(database, HistoryKind::buffSales, "U1", salesFrom);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].id, fresh);
    EXPECT_EQ(segments[0].records, sales);

    EXPECT_EQ(setAsideHistory(database, HistoryKind::buffSales, "U1", "a reason", 99),
              std::nullopt);
    EXPECT_TRUE(readBack(database, HistoryKind::buffSales, "U1", salesFrom).empty());
    EXPECT_EQ(readBack(database, HistoryKind::buffSales, "U2", salesFrom).size(), 1u);
    auto kept = allRows(database,
                        "SELECT count(*), set_aside_reason FROM segments JOIN buff_sales ON "
                        "segment = id WHERE set_aside_at = 99",
                        {});
    EXPECT_EQ(std::get<std::vector<std::vector<StoredValue>>>(kept),
              (std::vector<std::vector<StoredValue>>{{std::int64_t{2}, std::string("a reason")}}));
}

} // namespace

} // namespace skinledger
