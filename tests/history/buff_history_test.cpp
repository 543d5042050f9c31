// BUFF sell history pages: the window with both ends included, the stop at the first older sale,
// skipped rows, prices that are no number, the end marker and the page address.
#include "history/buff_history.hpp"

#include <gtest/gtest.h>

#include "common/parse_local_time.hpp"
#include "support/child_process.hpp"
#include "support/scoped_time_zone.hpp"

namespace {

constexpr const char* skipLine = "获取不到相关数据，将跳过此条\n";

PointInTime at(const char* text) {
    return parseLocalTime(text).value();
}

Settings februaryWindow() {
    Settings settings;
    settings.buffStart = at("2023-02-01 00:00:00 +08:00");
    settings.buffEnd = at("2023-02-28 23:59:59 +08:00");
    return settings;
}

std::string fixture(const char* name) {
    return readTextFile(std::string(SKINLEDGER_TESTS_DIR "/fixtures/history/") + name);
}

struct PageCase {
    const char* file;
    std::vector<BuffItem> items;
    bool stopSignal;
    std::string console;
};

const PageCase pageCases[] = {
    // After the window, both ends, a price that is no number with an empty name and asset id,
    // then the first older sale: the row after it lies in the window and is not looked at.
    {"buff_window.html",
     {
         {"102", 85.5, "AK-47 | Redline (Field-Tested)", "2023-02-28 23:59:59",
          "https://buff.163.com/goods/1002"},
         {"", 0, "", "2023-02-15 12:00:00", "https://buff.163.com/goods/1003"},
         {"104", 120.25, "M4A1-S | Decimator (Minimal Wear)", "2023-02-01 00:00:00",
          "https://buff.163.com/goods/1004?from=market#tab=selling"},
     },
     true,
     ""},
    // An empty link, price or time skips the row with one line, even when its time is older than
    // the window.
    {"buff_skipped_rows.html",
     {
         {"205", 0.5, "P250 | Sand Dune (Field-Tested)", "2023-02-20 08:00:00",
          "https://buff.163.com/goods/2005"},
     },
     false,
     std::string(skipLine) + skipLine + skipLine + skipLine},
};

TEST(BuffPage, RecordsTheWindowAndStopsAtTheFirstOlderSale) {
    ScopedTimeZone zone(zoneShanghai);
    for (const PageCase& c : pageCases) {
        Tables tables;
        tables.buffItems.push_back({"earlier", 1, "from the page before", "t", "l"});
        testing::internal::CaptureStdout();
        std::optional<std::string> stop =
            buffPage(fixture(c.file), februaryWindow(), fixedEndpoints(), tables);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console) << c.file;
        EXPECT_EQ(stop.has_value(), c.stopSignal) << c.file;
        if (stop) {
            EXPECT_EQ(*stop, "交易时间小于初时时间");
        }
        ASSERT_EQ(tables.buffItems.size(), c.items.size() + 1) << c.file;
        EXPECT_EQ(tables.buffItems[0].assetID, "earlier") << "records are only appended";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const BuffItem& got = tables.buffItems[i + 1];
            const BuffItem& want = c.items[i];
            EXPECT_EQ(got.assetID, want.assetID) << c.file << " row " << i;
            EXPECT_EQ(got.buffPrice, want.buffPrice) << c.file << " row " << i;
            EXPECT_EQ(got.marketName, want.marketName) << c.file << " row " << i;
            EXPECT_EQ(got.tradeTime, want.tradeTime) << c.file << " row " << i;
            EXPECT_EQ(got.buffLink, want.buffLink) << c.file << " row " << i;
        }
    }
}

TEST(BuffPage, WindowEndsCompareInstantsWhateverTheOffset) {
    struct Case {
        const char* time;
        bool inside;
    };
    const Case cases[] = {
        {"2023-02-01 00:00:00 +08:00", true}, // the start itself
        {"2023-01-31T16:00:00Z", true},       // the start, written in UTC
        {"2023-01-31T15:59:59Z", false},      // a second before it
        {"2023-02-28 23:59:59 +08:00", true}, // the end itself
        {"2023-02-28T16:00:00Z", false},      // a second after it
        {"2023-02-14 12:00:00 +08:00", true},
    };
    const Settings window = februaryWindow();
    for (const Case& c : cases)
        EXPECT_EQ(checkTime(at(c.time), window.buffStart, window.buffEnd), c.inside) << c.time;
}

TEST(BuffPage, EitherEndCountsEvenInAnInvertedWindow) {
    const PointInTime early = at("2023-02-01 00:00:00 +08:00");
    const PointInTime middle = at("2023-02-14 12:00:00 +08:00");
    const PointInTime late = at("2023-02-28 23:59:59 +08:00");
    struct Case {
        const PointInTime& time;
        bool inside;
    };
    const Case cases[] = {{late, true}, {early, true}, {middle, false}};
    for (const Case& c : cases)
        EXPECT_EQ(checkTime(c.time, late, early), c.inside) << formatDateTime(c.time, ':');
}

TEST(BuffPage, PriceTextIsADecimalRealOrZero) {
    struct Case {
        const char* text;
        double price;
    };
    const Case cases[] = {
        {"85.5", 85.5}, {"100", 100}, {"0.01", 0.01}, {"+3.5", 3.5}, {"-2", -2}, {"1e2", 100},
        {"--", 0},      {"abc", 0},   {"12.5元", 0},  {"1,000", 0},  {" 5", 0},  {"1e400", 0},
        {"nan", 0},     {"inf", 0},   {"+-1", 0},     {"+", 0},      {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buffPriceOf(c.text), c.price) << c.text;
}

TEST(BuffPage, EndMarkerCountsAnywhereInTheRawText) {
    struct Case {
        std::string text;
        bool end;
    };
    const Case cases[] = {
        {"<div class=\"nodata\">暂无数据</div>", true},
        {"<!-- 暂无数据 -->", true}, // even where no reader of the page would see it
        {fixture("buff_window.html") + "<script>var empty = '暂无数据';</script>", true},
        {fixture("buff_window.html"), false},
        {"暂无", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endOfHistory(c.text), c.end) << c.text.substr(0, 60);
}

TEST(BuffPage, AddressCarriesPageNumberAndSize) {
    EXPECT_EQ(buffPageUrl(fixedEndpoints(), 1),
              "https://buff.163.com/market/sell_order/history?game=csgo&state=success&page_num=1&"
              "page_size=100");
    EXPECT_EQ(buffPageUrl(fixedEndpoints(), 12),
              "https://buff.163.com/market/sell_order/history?game=csgo&state=success&page_num=12&"
              "page_size=100");
}

} // namespace
