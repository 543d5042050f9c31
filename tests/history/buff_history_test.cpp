// BUFF sell history pages: the window with both ends included, the end at the first older sale,
// skipped rows, the rows and pages that stop the run, prices that are no number, the end marker,
// the page address, and paging against the loopback fake.
#include "history/buff_history.hpp"

#include <gtest/gtest.h>

#include "common/time/parse_local_time.hpp"
#include "support/captured_stdout.hpp"
#include "support/child_process.hpp"
#include "support/fake_sites.hpp"
#include "support/scoped_time_zone.hpp"

namespace skinledger {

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
    bool ended;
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

TEST(BuffPage, RecordsTheWindowAndEndsAtTheFirstOlderSale) {
    ScopedTimeZone zone(zoneShanghai);
    for (const PageCase& c : pageCases) {
        const OrStop<BuffRows> rows = buffPage(fixture(c.file), fixedEndpoints());
        ASSERT_FALSE(stopOf(rows)) << c.file;
        Tables tables;
        tables.buffItems.push_back({"earlier", 1, "from the page before", "t", "l"});
        SalesRead salesRead;
        CapturedStdout captured;
        const OrStop<RecordedRows> recorded =
            recordBuffRows(std::get<BuffRows>(rows), februaryWindow(), salesRead, tables);
        EXPECT_EQ(captured.take(), c.console) << c.file;
        EXPECT_EQ(recorded, OrStop<RecordedRows>(RecordedRows{.ended = c.ended})) << c.file;
        ASSERT_EQ(tables.buffItems.size(), c.items.size() + 1) << c.file;
        EXPECT_EQ(tables.buffItems[0].assetID, "earlier") << "records are only appended";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const BuffItemView got = tables.buffItems[i + 1];
            const BuffItem& want = c.items[i];
            EXPECT_EQ(got.assetID, want.assetID) << c.file << " row " << i;
            EXPECT_EQ(got.buffPrice, want.buffPrice) << c.file << " row " << i;
            EXPECT_EQ(got.marketName, want.marketName) << c.file << " row " << i;
            EXPECT_EQ(got.tradeTime, want.tradeTime) << c.file << " row " << i;
            EXPECT_EQ(got.buffLink, want.buffLink) << c.file << " row " << i;
        }
    }
}

// One sell history row; a null part leaves its element out.
std::string row(const char* link, const char* assetID, const char* price, const char* time) {
    std::string html = "<tr><td><span class=\"textOne\">AK-47</span>";
    if (link != nullptr)
        html += std::string("<div class=\"name-cont\"><a href=\"") + link + "\">x</a></div>";
    if (assetID != nullptr)
        html += std::string("<div data-origin=\"selling-history\" data-assetid=\"") + assetID +
                "\"></div>";
    if (price != nullptr)
        html += std::string("<span data-original-currency=\"CNY\" data-price=\"") + price +
                "\"></span>";
    return html + "</td><td class=\"c_Gray t_Left\">" + time + "</td></tr>";
}

std::string page(const std::vector<std::string>& rows) {
    std::string html = "<html><body><table><tbody class=\"list_tb_csgo\">";
    for (const std::string& one : rows)
        html += one;
    return html + "</tbody></table></body></html>";
}

const std::string inWindow = row("/goods/1", "1", "10", "2023-02-10 10:00:00");
const std::string olderSale = row("/goods/2", "2", "20", "2023-01-10 10:00:00");
const std::string skipped = row("", "3", "30", "2023-02-10 10:00:00");
const std::string notSellHistory =
    "buff返回的不是出售历史记录页面，请重新导出buff的cookie后重试，或稍后再试";
const std::string missingLink =
    "获取不到相关信息 请联系开发人员 expr://div[@class=\"name-cont\"]//a attr:href";
const std::string missingAsset = "获取不到相关信息 请联系开发人员 "
                                 "expr://div[@data-origin=\"selling-history\"] attr:data-assetid";
const std::string missingPrice =
    "获取不到相关信息 请联系开发人员 expr://span[@data-original-currency=\"CNY\"] attr:data-price";

// The stops a page makes, and what is recorded and printed before the stop is reached.
TEST(BuffPage, RowsAndPagesThatStopTheRun) {
    ScopedTimeZone zone(zoneShanghai);
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> pageStop; // the whole page is no sell history page
        std::string stop;                    // the stop reached while recording; "" for none
        std::size_t recorded;
        std::string console;
    };
    const Case cases[] = {
        {"a sign-in page", "<html><body><div class=\"login\">请先登录</div></body></html>",
         notSellHistory, "", 0, ""},
        {"an empty page", "", notSellHistory, "", 0, ""},
        {"a JSON error", R"({"code":"Login Required"})", notSellHistory, "", 0, ""},
        // The first element missing is the one named, after the rows before it were taken.
        {"no link element",
         page({inWindow, row(nullptr, nullptr, nullptr, "t")}),
         {},
         missingLink,
         1,
         ""},
        {"no asset element",
         page({row("/g", nullptr, "1", "2023-02-10 10:00:00")}),
         {},
         missingAsset,
         0,
         ""},
        {"neither asset nor price element",
         page({row("/g", nullptr, nullptr, "")}),
         {},
         missingAsset,
         0,
         ""},
        {"no price element",
         page({skipped, row("/g", "1", nullptr, "")}),
         {},
         missingPrice,
         0,
         skipLine},
        {"a time that cannot be read",
         page({skipped, row("/g", "1", "1", "昨天 12:00")}),
         {},
         "无法识别buff的交易时间: 昨天 12:00 请联系开发人员",
         0,
         skipLine},
        // Rows after the first older sale are never looked at, not even a broken one.
        {"a broken row after an older sale",
         page({inWindow, olderSale, row(nullptr, nullptr, nullptr, "t")}),
         {},
         "",
         1,
         ""},
    };
    for (const Case& c : cases) {
        const OrStop<BuffRows> rows = buffPage(c.text, fixedEndpoints());
        if (c.pageStop) {
            EXPECT_EQ(rows, OrStop<BuffRows>(Stop{.message = *c.pageStop})) << c.name;
            continue;
        }
        ASSERT_FALSE(stopOf(rows)) << c.name;
        Tables tables;
        SalesRead salesRead;
        CapturedStdout captured;
        const OrStop<RecordedRows> recorded =
            recordBuffRows(std::get<BuffRows>(rows), februaryWindow(), salesRead, tables);
        EXPECT_EQ(captured.take(), c.console) << c.name;
        if (c.stop.empty())
            EXPECT_EQ(recorded, OrStop<RecordedRows>(RecordedRows{.ended = true})) << c.name;
        else
            EXPECT_EQ(recorded, OrStop<RecordedRows>(Stop{.message = c.stop})) << c.name;
        EXPECT_EQ(tables.buffItems.size(), c.recorded) << c.name;
    }
}

Stop cutPage(std::size_t bytes, const std::string& problem) {
    return Stop{.message = "buff返回的出售历史页面不完整(可能是连接中断)，请稍后重试",
                .event =
                    Event{LogLevel::error,
                          {{"error", "page of " + std::to_string(bytes) + " bytes " + problem}},
                          "buffHistory error"}};
}

const std::string tableLeftOpen = "whose rows' table is not closed by its own end tag";
const std::string noHtmlEnd = "that ends before its closing </html>";

// A page broken off where a row ends parses as well as a whole one; only its end tags tell.
TEST(BuffPage, APageNotWholeStopsTheRun) {
    const std::string whole = page({inWindow, olderSale});
    const std::size_t afterFirstRow = whole.find("</tr>") + 5;
    const std::size_t afterTable = whole.find("</table>") + 8;
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> problem; // none: the page is taken
    };
    const Case cases[] = {
        {"a whole page", whole, std::nullopt},
        {"cut where a row ends", whole.substr(0, afterFirstRow), tableLeftOpen},
        {"cut inside a row's time", whole.substr(0, whole.find("10:00:00")), tableLeftOpen},
        {"cut after the table", whole.substr(0, afterTable), noHtmlEnd},
        {"cut inside the last end tag", whole.substr(0, whole.size() - 1), noHtmlEnd},
        // The rows' table closed by the table's end tag alone is no page the site writes whole.
        {"no end tag of the rows' table",
         "<html><body><table><tbody class=\"list_tb_csgo\">" + inWindow + "</table></body></html>",
         tableLeftOpen},
        // Written otherwise, still whole: letter case, blanks, what follows the end.
        {"end tags in upper case with blanks",
         "<HTML><BODY><TABLE><TBODY class=\"list_tb_csgo\">" + inWindow +
             "</TBODY ></TABLE></BODY>\n</HTML\n>\n<script>track()</script>\n",
         std::nullopt},
        {"the fixture of a whole page", fixture("buff_window.html"), std::nullopt},
    };
    for (const Case& c : cases) {
        const OrStop<BuffRows> rows = buffPage(c.text, fixedEndpoints());
        if (c.problem)
            EXPECT_EQ(rows, OrStop<BuffRows>(cutPage(c.text.size(), *c.problem))) << c.name;
        else
            EXPECT_FALSE(stopOf(rows)) << c.name;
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

// Paging against the fake: a site that serves the same page for every page number stops the run
// before that page's sales are counted twice; a history that moves on is read to its end.
TEST(BuffHistory, APageThatRepeatsThePageBeforeStopsTheRun) {
    ScopedTimeZone zone(zoneShanghai);
    const std::string firstPage =
        page({inWindow, row("/goods/4", "4", "40", "2023-02-09 10:00:00")});
    const std::string secondPage = page({row("/goods/5", "5", "50", "2023-02-08 10:00:00")});
    struct Case {
        const char* name;
        std::string secondPage;
        MaybeStop stop;
        std::size_t requests;
        std::size_t recorded;
    };
    const Case cases[] = {
        {"the same page again", firstPage, Stop{.message = notSellHistory}, 2, 2},
        {"a page that moves on", secondPage, std::nullopt, 3, 3},
        // Equal in all but one value: still a page of its own, its first sale one read before.
        {"the same rows but one asset id",
         page({inWindow, row("/goods/4", "44", "40", "2023-02-09 10:00:00")}), std::nullopt, 3, 3},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("page1.html"), firstPage);
        writeTextFile(dir.file("page2.html"), c.secondPage);
        const std::string path = "/market/sell_order/history?game=csgo&state=success&page_num=";
        writeTextFile(dir.file("scenario.json"),
                      R"({"routes":[{"site":"buff","path":")" + path +
                          R"(1&page_size=100","body_file":"page1.html"},)"
                          R"({"site":"buff","path":")" +
                          path +
                          R"(2&page_size=100","body_file":"page2.html"},)"
                          R"({"site":"buff","path":"/market/sell_order/history",)"
                          R"("body":"<div>暂无数据</div>"}]})");
        FakeSites fake({.scenario = dir.path});
        HttpClient client = makeClient(fake.clientSettings());
        Tables tables;
        CapturedStdout captured;
        const MaybeStop stop = buffHistory(client, februaryWindow(), fake.endpoints, tables);
        captured.take();
        EXPECT_EQ(stop, c.stop) << c.name;
        EXPECT_EQ(fake.requestsTo("buff").size(), c.requests) << c.name;
        EXPECT_EQ(tables.buffItems.size(), c.recorded) << c.name;
    }
}

TEST(BuffPage, AddressCarriesPageNumberAndSize) {
    EXPECT_EQ(buffPageUrl(fixedEndpoints(), 1),
              "https://buff.163.com/market/sell_order/history?game=csgo&state=success&page_num=1&"
              "page_size=100");
    EXPECT_EQ(buffPageUrl(fixedEndpoints(), 12),
              "https://buff.163.com/market/sell_order/history?game=csgo&state=success&page_num=12&"
              "page_size=100");
}

// Whether a sale of the page is one read before: its asset id, link, price text and time text all
// equal to those of a sale already appended. A sale without an asset id is never merged.
TEST(BuffPage, SalesReadBeforeAreLeftOut) {
    ScopedTimeZone zone(zoneShanghai);
    const std::string read = row("/goods/7", "7", "70.5", "2023-02-10 10:00:00");
    const std::string withoutID = row("/goods/8", "", "80", "2023-02-10 09:00:00");
    struct Case {
        const char* name;
        std::string row;
        std::int64_t repeated;
    };
    const Case cases[] = {
        {"the same sale", read, 1},
        {"another asset id", row("/goods/7", "77", "70.5", "2023-02-10 10:00:00"), 0},
        {"another link", row("/goods/77", "7", "70.5", "2023-02-10 10:00:00"), 0},
        {"the same price written otherwise", row("/goods/7", "7", "70.50", "2023-02-10 10:00:00"),
         0},
        {"another time", row("/goods/7", "7", "70.5", "2023-02-10 10:00:01"), 0},
        {"no asset id", withoutID, 0},
        // Values that only run together into the same text.
        {"the link's end and the price run together",
         row("/goods/77", "7", "0.5", "2023-02-10 10:00:00"), 0},
        // After buffEnd: never appended, so not counted either.
        {"the same sale after the window", row("/goods/9", "9", "9", "2023-03-10 10:00:00"), 0},
    };
    for (const Case& c : cases) {
        Tables tables;
        SalesRead salesRead;
        const std::string after = row("/goods/9", "9", "9", "2023-03-10 10:00:00");
        CapturedStdout captured;
        const OrStop<BuffRows> first = buffPage(page({after, read, withoutID}), fixedEndpoints());
        EXPECT_EQ(
            stopOf(recordBuffRows(std::get<BuffRows>(first), februaryWindow(), salesRead, tables)),
            nullptr);
        const OrStop<BuffRows> second = buffPage(page({c.row, olderSale}), fixedEndpoints());
        const OrStop<RecordedRows> recorded =
            recordBuffRows(std::get<BuffRows>(second), februaryWindow(), salesRead, tables);
        EXPECT_EQ(captured.take(), "") << c.name;
        EXPECT_EQ(recorded,
                  OrStop<RecordedRows>(RecordedRows{.ended = true, .repeated = c.repeated}))
            << c.name;
        const bool inTheWindow = c.row != after;
        EXPECT_EQ(tables.buffItems.size(), 2 + (inTheWindow ? 1 - c.repeated : 0)) << c.name;
    }
}

TEST(BuffPage, PageLimitIsTheSheetsPagesAndOneMore) {
    struct Case {
        std::int64_t saleRows;
        int pages;
    };
    const Case cases[] = {{1048575, 10487}, {100, 2}, {101, 3}, {1, 2}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(buffPageLimit(c.saleRows), c.pages) << c.saleRows;
}

// The fake serves the sell history pages given for page numbers 1, 2, 3 and so on, and the end
// marker after them; a page's answer may carry more members of its route ("no_length": true).
struct BuffPages {
    explicit BuffPages(const std::vector<std::string>& pages,
                       const std::vector<std::string>& answers = {}) {
        const std::string path = "/market/sell_order/history?game=csgo&state=success&page_num=";
        std::string routes;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const std::string file = "page" + std::to_string(i + 1) + ".html";
            writeTextFile(dir.file(file), pages[i]);
            const std::string answer = i < answers.size() ? answers[i] : "";
            routes += R"({"site":"buff","path":")" + path + std::to_string(i + 1) +
                      R"(&page_size=100","body_file":")" + file + "\"" +
                      (answer.empty() ? "" : "," + answer) + "},";
        }
        writeTextFile(dir.file("scenario.json"),
                      R"({"routes":[)" + routes +
                          R"({"site":"buff","path":"/market/sell_order/history",)"
                          R"("body":"<div>暂无数据</div>"}]})");
        fake = std::make_unique<FakeSites>(FakeSitesOptions{.scenario = dir.path});
    }
    MaybeStop read(int pageLimit = buffPageLimit(maxSheetRows - 1)) {
        HttpClient client = makeClient(fake->clientSettings());
        CapturedStdout captured;
        MaybeStop stop = buffHistory(client, februaryWindow(), fake->endpoints, tables, pageLimit);
        console = captured.take();
        return stop;
    }
    TempDir dir;
    std::unique_ptr<FakeSites> fake;
    Tables tables;
    std::string console;
};

// Collects the lines that would go to runLog while it lives.
struct CapturedEvents {
    std::vector<std::string> lines;
    CapturedEvents() {
        setEventSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~CapturedEvents() { setEventSink({}); }
};

std::string sale(int n) {
    const std::string id = std::to_string(n);
    return row(("/goods/" + id).c_str(), id.c_str(), "10",
               ("2023-02-" + std::to_string(28 - n / 2) + " 10:00:00").c_str());
}

// A sale landing between two requests moves the history down: the next page starts with the last
// sale of the page before, which is read once.
TEST(BuffHistory, ASaleReadAgainOnTheNextPageIsCountedOnce) {
    ScopedTimeZone zone(zoneShanghai);
    clearProxyEnvironment();
    CapturedEvents events;
    BuffPages pages({page({sale(1), sale(2), sale(3)}), page({sale(3), sale(4), sale(5)}),
                     page({sale(5), sale(6), olderSale})});
    EXPECT_EQ(pages.read(), std::nullopt);
    std::vector<std::string> ids;
    for (const BuffItemView item : pages.tables.buffItems)
        ids.emplace_back(item.assetID);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    const std::string repeatedLine =
        "有1条出售记录在前面的页面已经读到(读取期间有新的出售)，没有重复计入\n";
    EXPECT_EQ(pages.console, "正在获取buff第1页的历史记录\n正在获取buff第2页的历史记录\nbuff第2页" +
                                 repeatedLine + "正在获取buff第3页的历史记录\nbuff第3页" +
                                 repeatedLine);
    ASSERT_EQ(events.lines.size(), 2u);
    EXPECT_TRUE(events.lines[0].starts_with(R"({"level":"info","pageNum":2,"repeated":1,"time":")"))
        << events.lines[0];
    EXPECT_TRUE(events.lines[1].ends_with(R"("message":"repeated buff sales"})"
                                          "\n"))
        << events.lines[1];
}

// Against the fake: a page whose connection closes cleanly after a row, without a length, stops
// the run before its sales are taken for the whole page.
TEST(BuffHistory, APageCutShortAtARowStopsTheRun) {
    ScopedTimeZone zone(zoneShanghai);
    const std::string first = page({sale(1), sale(2)});
    const std::string second = page({sale(3), sale(4)});
    const std::size_t afterFirstRow = second.find("</tr>") + 5;
    struct Case {
        const char* name;
        std::string route; // how page 2 is answered
        MaybeStop stop;
        std::size_t requests;
        std::size_t recorded;
    };
    const Case cases[] = {
        {"cut where a row ends",
         R"("no_length": true, "cut_body_at": )" + std::to_string(afterFirstRow),
         cutPage(afterFirstRow, tableLeftOpen), 2, 2},
        {"answered whole", R"("no_length": true)", std::nullopt, 3, 4},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        BuffPages pages({first, second}, {"", c.route});
        EXPECT_EQ(pages.read(), c.stop) << c.name;
        EXPECT_EQ(pages.fake->requestsTo("buff").size(), c.requests) << c.name;
        EXPECT_EQ(pages.tables.buffItems.size(), c.recorded) << c.name;
    }
}

// A site serving its pages in a circle would be read up to the page limit, hours at the user's
// interval: a page of nothing but rows read on earlier pages stops the run. A history that moves
// on while it is read repeats rows only at the top of a page, and is read on.
TEST(BuffHistory, APageOfRowsAllReadBeforeStopsTheRun) {
    ScopedTimeZone zone(zoneShanghai);
    const auto circle = [](int pageNumber) {
        return Stop{.message = "buff返回的出售历史页面与前面读过的页面重复(翻页异常)，请稍后重试",
                    .event = Event{LogLevel::error,
                                   {{"error", "page " + std::to_string(pageNumber) +
                                                  " holds only rows of earlier pages"}},
                                   "buffHistory error"}};
    };
    const std::string a = page({sale(1), sale(2)});
    const std::string b = page({sale(3), sale(4)});
    const std::string c = page({sale(5), sale(6)});
    struct Case {
        const char* name;
        std::vector<std::string> pages; // then the end marker
        MaybeStop stop;
        std::size_t requests;
        std::size_t recorded;
    };
    const Case cases[] = {
        {"two pages in turn", {a, b, a, b, a, b}, circle(3), 3, 4},
        {"three pages in turn", {a, b, c, a, b, c}, circle(4), 4, 6},
        {"rows of two earlier pages", {a, b, page({sale(2), sale(3)}), c}, circle(3), 3, 4},
        // Moved down by new sales: one row read before, one new.
        {"a page shifted by a sale",
         {a, page({sale(2), sale(3)}), page({sale(4), olderSale})},
         std::nullopt,
         3,
         4},
        // The same rows within one page are no rows of an earlier page.
        {"a page repeating its own row", {page({sale(1), sale(1)}), b}, std::nullopt, 3, 3},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        BuffPages pages(c.pages);
        EXPECT_EQ(pages.read(), c.stop) << c.name;
        EXPECT_EQ(pages.fake->requestsTo("buff").size(), c.requests) << c.name;
        EXPECT_EQ(pages.tables.buffItems.size(), c.recorded) << c.name;
    }
}

// Pages enough to fill the workbook, and one more, are read; a history still going on after them
// stops the run. One that ends by then is read whole.
TEST(BuffHistory, StopsOnceMorePagesWereReadThanTheWorkbookHolds) {
    ScopedTimeZone zone(zoneShanghai);
    const Stop limit{.message = "buff出售记录读了3页还没有读完，超出了利润表能容纳的行数，"
                                "请缩小buffStart到buffEnd的时间范围后重试",
                     .event = Event{LogLevel::error,
                                    {{"error", "no end of the history after 3 pages"}},
                                    "buffHistory error"}};
    struct Case {
        const char* name;
        std::vector<std::string> pages; // then the end marker
        MaybeStop stop;
        std::size_t requests;
    };
    const Case cases[] = {
        {"new pages for ever",
         {page({sale(1)}), page({sale(2)}), page({sale(3)}), page({sale(4)}), page({sale(5)})},
         limit,
         3},
        {"the last page ends with an older sale",
         {page({sale(1)}), page({sale(2)}), page({sale(3), olderSale})},
         std::nullopt,
         3},
        {"the end marker on the last page", {page({sale(1)}), page({sale(2)})}, std::nullopt, 3},
    };
    clearProxyEnvironment();
    for (const Case& c : cases) {
        BuffPages pages(c.pages);
        EXPECT_EQ(pages.read(3), c.stop) << c.name;
        EXPECT_EQ(pages.fake->requestsTo("buff").size(), c.requests) << c.name;
    }
}

} // namespace

} // namespace skinledger
