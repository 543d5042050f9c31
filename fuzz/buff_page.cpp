// The BUFF sell history page reader: any bytes as a page. A page gives its rows or one stop; the
// rows end at the first that stops the run; every sale links to the BUFF site and has the time
// text it was read from. The same rows read again add only the sales without an asset id: the
// others are counted as read before, never appended twice. The page is read without a tree: its
// elements and texts must be those of parseHtml's tree, and each row's values what the XPath form
// of its queries finds first on that tree. A page is taken only whole: one whose text lacks an
// end tag of its rows' table or of the document, or the same text cut before its "</html>", is a
// stop; the events mark an element's own end tag only where the text holds one of that name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <libxml/tree.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "common/html/html.hpp"
#include "common/text/ascii.hpp"
#include "common/time/parse_local_time.hpp"
#include "history/buff_history.hpp"

using namespace skinledger;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TZ", "Asia/Shanghai", 1);
    // Skipped rows print a line each; libFuzzer reports on standard error.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0)
        dup2(null, STDOUT_FILENO);
    return 0;
}

namespace {

// The rows recorded twice with one memory of the sales read: the second time appends only the
// sales without an asset id, and counts each of the others that the first time appended.
void recordTwice(const BuffRows& rows) {
    static const Settings settings = [] {
        Settings window;
        window.buffStart = *parseLocalTime("2023-01-01 00:00:00");
        window.buffEnd = *parseLocalTime("2023-12-31 23:59:59");
        return window;
    }();
    Tables tables;
    SalesRead salesRead;
    const OrStop<RecordedRows> first = recordBuffRows(rows, settings, salesRead, tables);
    const BuffItemList appended = tables.buffItems;
    const OrStop<RecordedRows> second = recordBuffRows(rows, settings, salesRead, tables);
    if (stopOf(first) || stopOf(second)) {
        if (stopOf(first) == nullptr || stopOf(second) == nullptr)
            std::abort();
        return;
    }
    std::int64_t withID = 0;
    for (const BuffItemView item : appended)
        withID += item.assetID.empty() ? 0 : 1;
    const RecordedRows& again = std::get<RecordedRows>(second);
    if (again.ended != std::get<RecordedRows>(first).ended ||
        again.repeated != withID + std::get<RecordedRows>(first).repeated ||
        tables.buffItems.size() != appended.size() * 2 - static_cast<std::size_t>(withID))
        std::abort();
    for (std::size_t at = appended.size(); at < tables.buffItems.size(); ++at)
        if (!tables.buffItems[at].assetID.empty())
            std::abort();
}

// The elements and texts that reading without a tree hands over, as "<name class=...>text</>",
// and the same made from parseHtml's tree: they must agree. An element that starts after the root
// has ended joins the tree as the root's last child, so html elements are left out of both.
const char* const writtenAttrs[] = {"class", "data-origin", "href", "checked"};

class ElementsWritten final : public HtmlEvents {
public:
    std::string written;
    void start(const HtmlElement& element) override {
        opened.push_back(element.name != "html");
        if (!opened.back())
            return;
        written += "<" + std::string(element.name);
        for (const char* attr : writtenAttrs)
            if (const auto value = element.attribute(attr))
                written += " " + std::string(attr) + "=" + std::string(*value);
        written += ">";
    }
    void end(ElementEnd) override {
        if (opened.back())
            written += "</>";
        opened.pop_back();
    }
    void text(std::string_view text) override { written += text; }

private:
    std::vector<bool> opened;
};

void writeTree(xmlNode* node, std::string& written) {
    for (; node != nullptr; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
            written += reinterpret_cast<const char*>(node->content);
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name != "html") {
            written += "<" + name;
            for (const char* attr : writtenAttrs)
                if (xmlHasProp(node, reinterpret_cast<const xmlChar*>(attr)) != nullptr)
                    written += " " + std::string(attr) + "=" + *getNodeAttr(node, "self::*", attr);
            written += ">";
        }
        writeTree(node->children, written);
        if (name != "html")
            written += "</>";
    }
}

void eventsAgreeWithTree(std::string_view text) {
    ElementsWritten events;
    readHtml(text, events);
    const HtmlDocument document = parseHtml(text);
    std::string tree;
    writeTree(documentNode(document)->children, tree);
    if (events.written != tree)
        std::abort();
}

// Each row as the XPath form of its queries reads it on the page's tree: the rows read without a
// tree must be these.
void rowsAgreeWithXPath(std::string_view text, const Endpoints& endpoints, const BuffRows& rows) {
    const HtmlDocument document = parseHtml(text);
    const std::vector<xmlNode*> tree =
        selectNodes(documentNode(document), "//tbody[@class=\"list_tb_csgo\"]//tr");
    if (rows.size() > tree.size())
        std::abort();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        xmlNode* row = tree[at];
        const auto link = getNodeAttr(row, "//div[@class=\"name-cont\"]//a", "href");
        const auto assetID =
            getNodeAttr(row, "//div[@data-origin=\"selling-history\"]", "data-assetid");
        const auto price =
            getNodeAttr(row, "//span[@data-original-currency=\"CNY\"]", "data-price");
        const std::string time = getText(row, "//td[@class=\"c_Gray t_Left\"]");
        if (const Stop* stop = stopOf(rows[at])) {
            // The first element missing, or else a time that does not read, is named.
            const char* named = !link      ? "name-cont"
                                : !assetID ? "selling-history"
                                : !price   ? "CNY"
                                           : nullptr;
            if (at + 1 != rows.size() ||
                stop->message.find(named != nullptr ? std::string(named) : time) ==
                    std::string::npos)
                std::abort();
            continue;
        }
        const BuffRow& read = std::get<BuffRow>(rows[at]);
        if (!link || !assetID || !price || read.item.buffLink != endpoints.buffOrigin + *link ||
            read.item.assetID != *assetID || read.priceText != *price ||
            read.item.tradeTime != time ||
            read.item.marketName != getText(row, "//span[@class=\"textOne\"]"))
            std::abort();
    }
    if (rows.size() < tree.size() && (rows.empty() || !stopOf(rows.back())))
        std::abort();
}

} // namespace

std::string lowered(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = lowerAscii(c);
    return lower;
}

// The events mark an element's own end only where the text holds an end tag of its name (with a
// prefix, which the event's name leaves out, the name follows a colon).
class OwnEnds final : public HtmlEvents {
public:
    explicit OwnEnds(std::string_view text) : lower(lowered(text)) {}
    void start(const HtmlElement& element) override { names.push_back(lowered(element.name)); }
    void end(ElementEnd how) override {
        const std::string& name = names.back();
        if (how == ElementEnd::ownTag && lower.find("</" + name) == std::string::npos &&
            lower.find(":" + name) == std::string::npos)
            std::abort();
        names.pop_back();
    }
    void text(std::string_view) override {}

private:
    std::string lower;
    std::vector<std::string> names;
};

// A stop for the whole page: no rows, or a page not whole. The rows of a page not whole are never
// taken; a page without rows has none on the tree either.
void checkPageStop(std::string_view text, const Endpoints& endpoints, const Stop& stop) {
    if (stop.message.empty() || !stop.endsLine)
        std::abort();
    if (stop.event) {
        if (stop.event->message != "buffHistory error")
            std::abort();
        return;
    }
    rowsAgreeWithXPath(text, endpoints, {});
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Endpoints endpoints = fixedEndpoints();
    eventsAgreeWithTree(text);
    OwnEnds ownEnds(text);
    readHtml(text, ownEnds);
    const OrStop<BuffRows> page = buffPage(text, endpoints);
    if (const Stop* stop = stopOf(page)) {
        checkPageStop(text, endpoints, *stop);
        return 0;
    }
    const std::string lower = lowered(text);
    const std::size_t htmlEnd = lower.find("</html");
    if (htmlEnd == std::string::npos || lower.find("</tbody") == std::string::npos)
        std::abort();
    if (!stopOf(buffPage(text.substr(0, htmlEnd), endpoints)))
        std::abort();
    const BuffRows& rows = std::get<BuffRows>(page);
    rowsAgreeWithXPath(text, endpoints, rows);
    if (rows.empty())
        std::abort();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (stopOf(rows[at])) {
            if (at + 1 != rows.size())
                std::abort();
            continue;
        }
        const BuffRow& row = std::get<BuffRow>(rows[at]);
        if (!row.item.buffLink.starts_with(endpoints.buffOrigin))
            std::abort();
        if (row.time && row.item.tradeTime.empty())
            std::abort();
    }
    // The check for a page repeated: a page is the same as itself.
    if (!(rows == rows))
        std::abort();
    recordTwice(rows);
    return 0;
}
