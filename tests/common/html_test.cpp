// HTML pages: selection within a node's subtree, text content and attributes of the first match.
#include "common/html.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace skinledger {

namespace {

const char* const page = R"(<html><body>
<table><tbody class="list_tb_csgo">
  <tr id="r1"><td class="c_Gray t_Left"> 2023-01-02 10:00 </td>
    <td><span class="textOne">AK-47 | <!-- note -->Redline</span>
      <div class="name-cont"><a href="/goods/1" href="/other">x</a></div>
      <div data-origin="selling-history" data-assetid="111"></div></td></tr>
  <tr id="r2"><td class="c_Gray t_Left">&nbsp;2023-01-03 11:00&#x3000;</td>
    <td><span class="textOne">M4A1-S</span><div class="name-cont"><a>y</a></div></td></tr>
</tbody></table>
<span id="account_pulldown">Nick<b>name</b></span>
<span class="persona online">login</span><span class="persona online extra">other</span>
<div id="bodyContents_ex"><h2>Key</h2><p>Key: ABCDEF</p><p>Domain: x</p></div>
<script>var s = "<td>";</script>
</body></html>)";

std::vector<std::string> ids(const std::vector<xmlNode*>& nodes) {
    std::vector<std::string> result;
    for (xmlNode* node : nodes)
        result.push_back(getNodeAttr(node, "self::*", "id").value_or("?"));
    return result;
}

TEST(Html, SelectsEveryMatchInDocumentOrder) {
    const HtmlDocument document = parseHtml(page);
    const auto rows = selectNodes(documentNode(document), "//tbody[@class=\"list_tb_csgo\"]//tr");
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_TRUE(selectNodes(documentNode(document), "//tbody[@class=\"other\"]").empty());
    EXPECT_TRUE(selectNodes(documentNode(document), "count(//tr)").empty());
    EXPECT_TRUE(selectNodes(documentNode(document), "//tr[").empty());
}

TEST(Html, TakesTheTextOfTheFirstMatchOnTheWholePage) {
    struct Case {
        const char* expr;
        const char* text;
    };
    const Case cases[] = {
        {"//td[@class=\"c_Gray t_Left\"]", "2023-01-02 10:00"},
        {"//span[@class=\"textOne\"]", "AK-47 | Redline"},
        {"//span[@id=\"account_pulldown\"]", "Nickname"},
        {"//span[@class=\"persona online\"]", "login"},
        {"//div[@id=\"bodyContents_ex\"]/p", "Key: ABCDEF"},
        {"//div[@class=\"name-cont\"]//a/@href", "/goods/1"},
        {"//script", "var s = \"<td>\";"},
        {"//span[@class=\"missing\"]", ""},
    };
    const HtmlDocument document = parseHtml(page);
    for (const Case& c : cases)
        EXPECT_EQ(getText(documentNode(document), c.expr), c.text) << c.expr;
}

// "//" from a row must search that row alone, and the page must be whole again afterwards.
TEST(Html, SearchesOnlyTheSubtreeOfTheGivenNode) {
    const HtmlDocument document = parseHtml(page);
    xmlNode* root = documentNode(document);
    const auto rows = selectNodes(root, "//tbody[@class=\"list_tb_csgo\"]//tr");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(getText(rows[1], "//td[@class=\"c_Gray t_Left\"]"), "2023-01-03 11:00");
    EXPECT_EQ(getText(rows[1], "//span[@class=\"textOne\"]"), "M4A1-S");
    EXPECT_EQ(getText(rows[1], "//span[@id=\"account_pulldown\"]"), "");
    EXPECT_EQ(getText(rows[1], "/tr/td/span | //a"), "M4A1-S");
    EXPECT_EQ(ids(selectNodes(rows[0], "//tr")), (std::vector<std::string>{"r1"}));
    EXPECT_FALSE(getNodeAttr(rows[1], "//div[@data-origin=\"selling-history\"]", "data-assetid"));
    EXPECT_EQ(getNodeAttr(rows[1], "//a", "href"), "");
    EXPECT_EQ(ids(selectNodes(root, "//tbody[@class=\"list_tb_csgo\"]//tr")),
              (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(getText(root, "//span[@id=\"account_pulldown\"]"), "Nickname");
}

// A page answers many queries in turn: each must read as if it were the first.
TEST(Html, AnswersEachQueryAsIfItWereTheFirst) {
    const HtmlDocument document = parseHtml(page);
    xmlNode* root = documentNode(document);
    const auto rows = selectNodes(root, "//tbody[@class=\"list_tb_csgo\"]//tr");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(selectNodes(rows[0], "//tr[").empty());
    EXPECT_TRUE(selectNodes(rows[0], "//tr[").empty());
    // The same buffer holding another expression each time.
    char expr[64];
    const char* const rowTexts[] = {"(//td)[1]", "(//span)[last()]", "//td[position() = 2]//a"};
    const char* const expected[][2] = {
        {"2023-01-02 10:00", "2023-01-03 11:00"},
        {"AK-47 | Redline", "M4A1-S"},
        {"x", "y"},
    };
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(rowTexts); ++i)
            for (std::size_t row = 0; row < rows.size(); ++row) {
                std::snprintf(expr, sizeof expr, "%s", rowTexts[i]);
                EXPECT_EQ(getText(rows[row], expr), expected[i][row]) << expr << " row " << row;
            }
    EXPECT_EQ(getText(root, "(//td)[last()]"), "M4A1-Sy");
    EXPECT_EQ(getText(root, "//span[@class=\"textOne\"]"), "AK-47 | Redline");
    EXPECT_EQ(ids(selectNodes(rows[1], "//tr | /tr")), (std::vector<std::string>{"r2"}));
    // A query that fails part-way leaves nothing behind on the page's reused XPath context, even
    // past libxml2's nesting limit of 5000.
    for (int i = 0; i < 6000; ++i)
        EXPECT_TRUE(selectNodes(rows[0], "1 | //a").empty());
    EXPECT_EQ(getText(rows[0], "//div[@class=\"name-cont\"]//a"), "x");
}

TEST(Html, ReadsAttributesByExactName) {
    struct Case {
        const char* expr;
        const char* attr;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"//div[@class=\"name-cont\"]//a", "href", "/goods/1"},
        {"//div[@data-origin=\"selling-history\"]", "data-assetid", "111"},
        {"//div[@data-origin=\"selling-history\"]", "data-assetID", ""},
        {"//div[@data-origin=\"selling-history\"]", "data", ""},
        {"//div[@class=\"name-cont\"]//a/@href", "href", ""},
        {"//div[@data-origin=\"none\"]", "data-assetid", std::nullopt},
    };
    const HtmlDocument document = parseHtml(page);
    for (const Case& c : cases)
        EXPECT_EQ(getNodeAttr(documentNode(document), c.expr, c.attr), c.value) << c.expr;
}

// The row walk finds what the XPath form of its query finds first, on rows shaped to tell them
// apart: the row itself matching, nested and later matches, values split by an entity, an
// attribute in another letter case, a matching element with nothing inside it.
TEST(Html, WalksARowToTheFirstMatchOfItsQuery) {
    struct Case {
        const char* expr;
        ElementTest test;
        const char* inside; // the element of this name inside one passing the test
    };
    const Case cases[] = {
        {"//span[@class=\"textOne\"]", {"span", "class", "textOne"}, nullptr},
        {"//td[@class=\"c_Gray t_Left\"]", {"td", "class", "c_Gray t_Left"}, nullptr},
        {"//tr[@class=\"row\"]", {"tr", "class", "row"}, nullptr},
        {"//div[@data-origin=\"a&b\"]", {"div", "data-origin", "a&b"}, nullptr},
        {"//div[@class=\"\"]", {"div", "class", ""}, nullptr},
        {"//div[@class=\"name-cont\"]//a", {"div", "class", "name-cont"}, "a"},
        {"//tr[@class=\"row\"]//a", {"tr", "class", "row"}, "a"},
        {"//div[@class=\"none\"]//a", {"div", "class", "none"}, "a"},
    };
    const char* const rows = R"(<table><tbody>
<tr class="row" id="r1"><td class="c_Gray t_Left">t1</td><td class="c_Gray t_Left">t2</td>
  <td><div class="name-cont"></div><div class="name-cont"><b><a href="1">a1</a></b>
  <div class="name-cont"><a href="2">a2</a></div></div><a href="3">a3</a>
  <span CLASS="textOne">s1</span><span class="textOne">s2</span></td></tr>
<tr id="r2"><td><div data-origin="a&amp;b" class>d1</div><div class="" id="e">d2</div>
  <div class="name-cont"><span class="textOne">n<a>a4</a></span></div></td></tr>
<tr id="r3"><td class="c_Gray  t_Left">x</td><td><div class="none"><p>p</p></div></td></tr>
</tbody></table>)";
    const HtmlDocument document = parseHtml(rows);
    // Nested tables: each row once, in document order.
    const HtmlDocument nested = parseHtml("<table class=t><tr id=a><td><table class=t><tr id=b>"
                                          "</tr></table></td></tr><tr id=c></tr></table><tr>");
    for (const HtmlDocument* page : {&document, &nested})
        EXPECT_EQ(elementsInside(documentNode(*page), {"table", "class", "t"}, "tr"),
                  selectNodes(documentNode(*page), "//table[@class=\"t\"]//tr"));
    for (xmlNode* row : selectNodes(documentNode(document), "//tr"))
        for (const Case& c : cases) {
            const std::vector<xmlNode*> matches = selectNodes(row, c.expr);
            const xmlNode* walked = c.inside == nullptr ? firstElement(row, c.test)
                                                        : firstElementInside(row, c.test, c.inside);
            EXPECT_EQ(walked, matches.empty() ? nullptr : matches.front())
                << c.expr << " in row " << nodeAttr(row, "id");
        }
}

TEST(Html, AcceptsAnyText) {
    const char* const texts[] = {"", "   ", "\xFF\xFE\x00garbage", "{\"data\":1}", "<td><td><tr>"};
    for (const char* text : texts) {
        const HtmlDocument document = parseHtml(text);
        EXPECT_EQ(getText(documentNode(document), "//span[@class=\"persona online\"]"), "");
    }
    std::string noise(1'000'000, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const HtmlDocument document = parseHtml(noise);
    EXPECT_EQ(getText(documentNode(document), "//div[@id=\"bodyContents_ex\"]/p"), "");
}

} // namespace

} // namespace skinledger
