// HTML pages: selection within a node's subtree, text content and attributes of the first match.
#include "common/html/html.hpp"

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

// The elements and texts handed over by reading without a tree, as "<name class=...>text</>".
class ElementsWritten final : public HtmlEvents {
public:
    std::string written;
    void start(const HtmlElement& element) override {
        written += "<" + std::string(element.name);
        for (const char* attr : {"class", "checked", "id"})
            if (const auto value = element.attribute(attr))
                written += " " + std::string(attr) + "=" + std::string(*value);
        written += ">";
    }
    void end(ElementEnd) override { written += "</>"; }
    void text(std::string_view text) override { written += text; }
};

std::string readWithoutTree(std::string_view page) {
    ElementsWritten events;
    readHtml(page, events);
    return events.written;
}

// Reading without a tree hands over what the tree holds, on pages shaped to tell them apart:
// implied and misplaced elements, prefixed names as the tree names them, attributes given twice
// or without a value, comments left out, script text, a start tag cut off by the end.
TEST(Html, ReadsWithoutATreeWhatTheTreeHolds) {
    struct Case {
        const char* page;
        const char* written;
    };
    const Case cases[] = {
        {"", ""},
        {"text", "<html><body><p>text</></></>"},
        {"<td class=a class=b>x<!-- c -->y</td>", "<html><body><td class=a>xy</></></>"},
        {"<x:span class=t>s</x:span><:i>i</:i><b:>b</b:>",
         "<html><body><span class=t>s</><:i>i<b:>b</></></>"},
        {"<input checked><option id>",
         "<html><body><input checked=checked></><option id=></></></>"},
        {"<p>a<p>b</p><head><html>c", "<html><body><p>a</><p>b</>c</></>"},
        {"<script>var s = \"<td>\";</script>", "<html><head><script>var s = \"<td>\";</></></>"},
        {"<div>a</div></html>b<div class=x",
         "<html><body><div>a</></></><html><p>b</><div class=x></></>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readWithoutTree(c.page), c.written) << c.page;
}

// The ends as "</name>" where the page wrote the element's own end tag and "</>" where the parser
// closed it.
class EndsWritten final : public HtmlEvents {
public:
    std::string written;
    void start(const HtmlElement& element) override {
        names.emplace_back(element.name);
        written += "<" + names.back() + ">";
    }
    void end(ElementEnd how) override {
        written += how == ElementEnd::ownTag ? "</" + names.back() + ">" : "</>";
        names.pop_back();
    }
    void text(std::string_view text) override { written += text; }

private:
    std::vector<std::string> names;
};

// An element's own end tag, in any letter case and with blanks before its ">", told from the
// ends the parser supplies: at another element's end tag or start, or where the page breaks off.
TEST(Html, TellsAnElementsOwnEndTagFromOneThePageLeftOut) {
    struct Case {
        const char* page;
        const char* written;
    };
    const Case cases[] = {
        {"<html><body><table><tbody><tr><td>a</td></tr></tbody></table></body></html>",
         "<html><body><table><tbody><tr><td>a</td></tr></tbody></table></body></html>"},
        // Cut short after a row, and before the page's end.
        {"<table><tbody><tr><td>a</td></tr>",
         "<html><body><table><tbody><tr><td>a</td></tr></></></></>"},
        {"<html><body><table><tbody><tr><td>a</td></tr></tbody></table>",
         "<html><body><table><tbody><tr><td>a</td></tr></tbody></table></></>"},
        {"<table><tbody><tr><td>a</td></tr></tbody", "<html><body><table><tbody><tr><td>a</td></tr>"
                                                     "</></></></>"},
        // Closed by an outer end tag or by the next start tag.
        {"<table><tbody><tr><td>a</table>", "<html><body><table><tbody><tr><td>a</></></></table>"
                                            "</></>"},
        {"<p>a<p>b</p>", "<html><body><p>a</><p>b</p></></>"},
        // Letter case and blanks; nested elements of one name; an element without content.
        {"<TBODY><TR>a</Tr\n ></tBody\t>", "<html><body><tbody><tr>a</tr></tbody></></>"},
        {"<div><div>a</div>b</div>", "<html><body><div><div>a</div>b</div></></>"},
        {"<br><img/>", "<html><body><br></><img></></></>"},
        // An end tag inside a script is its text, and inside an attribute value cut off by the
        // end of the page.
        {"<script>s = '</td>';</script>", "<html><head><script>s = '</td>';</script></></>"},
        {"<div><a href=\"/goods/12</div></html>", "<html><body><div><a></></></></>"},
    };
    for (const Case& c : cases) {
        EndsWritten events;
        readHtml(c.page, events);
        EXPECT_EQ(events.written, c.written) << c.page;
    }
}

// The tree builder refuses an element nested deeper than libxml2's limit of 256 and stops the
// parser there: nothing after it is read, and every element open is ended.
TEST(Html, StopsReadingWithoutATreeWhereTheTreeStops) {
    std::string page;
    for (int i = 0; i < 300; ++i)
        page += "<div id=" + std::to_string(i) + ">";
    page += "deep";
    const std::string written = readWithoutTree(page + "<table><tbody class=list_tb_csgo><tr>");
    EXPECT_NE(written.find("<div id=254>"), std::string::npos);
    EXPECT_EQ(written.find("<div id=255>"), std::string::npos);
    EXPECT_EQ(written.find("deep"), std::string::npos);
    std::size_t starts = 0, ends = 0;
    for (std::size_t at = 0; (at = written.find("<div", at)) != std::string::npos; ++at)
        ++starts;
    for (std::size_t at = 0; (at = written.find("</>", at)) != std::string::npos; ++at)
        ++ends;
    EXPECT_EQ(ends, starts + 2); // html and body
    const HtmlDocument tree = parseHtml(page);
    EXPECT_EQ(selectNodes(documentNode(tree), "//div").size(), starts);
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
