// HTML pages read with libxml2's forgiving parser and XPath 1.0.
#include "common/html.hpp"

#include <climits>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/xpath.h>

#include "common/console.hpp"
#include "common/wait_exit.hpp"

namespace {

// Unicode white space in UTF-8, as a page may pad a cell with no-break or ideographic spaces.
constexpr std::string_view whiteSpaces[] = {
    " ",
    "\t",
    "\n",
    "\v",
    "\f",
    "\r",
    "\xC2\x85",
    "\xC2\xA0",
    "\xE1\x9A\x80",
    "\xE2\x80\x80",
    "\xE2\x80\x81",
    "\xE2\x80\x82",
    "\xE2\x80\x83",
    "\xE2\x80\x84",
    "\xE2\x80\x85",
    "\xE2\x80\x86",
    "\xE2\x80\x87",
    "\xE2\x80\x88",
    "\xE2\x80\x89",
    "\xE2\x80\x8A",
    "\xE2\x80\xA8",
    "\xE2\x80\xA9",
    "\xE2\x80\xAF",
    "\xE2\x81\x9F",
    "\xE3\x80\x80",
};

std::string_view trimWhiteSpace(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view space : whiteSpaces) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

bool isTextNode(const xmlNode* node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

void appendContent(const xmlNode* node, std::string& text) {
    if (node->content != nullptr)
        text += reinterpret_cast<const char*>(node->content);
}

// The node's own text, or the text of its descendants in document order; comments and
// processing instructions hold none. Walked without recursion, however deep the page nests.
std::string textContent(const xmlNode* node) {
    std::string text;
    if (isTextNode(node)) {
        appendContent(node, text);
        return text;
    }
    const xmlNode* at = node->children;
    while (at != nullptr) {
        if (isTextNode(at))
            appendContent(at, text);
        if (at->children != nullptr && at->type != XML_ENTITY_REF_NODE) {
            at = at->children;
            continue;
        }
        while (at != node && at->next == nullptr)
            at = at->parent;
        if (at == node)
            break;
        at = at->next;
    }
    return text;
}

bool isDocument(const xmlNode* node) {
    return node->type == XML_HTML_DOCUMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

std::vector<xmlNode*> evaluate(xmlDoc* document, xmlNode* context, const char* expr) {
    std::vector<xmlNode*> matches;
    xmlXPathContext* xpath = xmlXPathNewContext(document);
    if (xpath == nullptr)
        return matches;
    xpath->node = context;
    // A query that goes wrong just matches nothing; libxml2 would print it to standard error,
    // which is the crash log. (The error's pointer type differs between libxml2 versions.)
    xpath->error = [](void*, auto) {};
    xmlXPathObject* result = xmlXPathEval(reinterpret_cast<const xmlChar*>(expr), xpath);
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr)
        matches.assign(result->nodesetval->nodeTab,
                       result->nodesetval->nodeTab + result->nodesetval->nodeNr);
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(xpath);
    return matches;
}

// For one evaluation the node becomes the only child of a scratch document, so that "/" and "//"
// reach no further than its subtree; its links into its own page are put back afterwards. The
// matches are the page's own nodes, valid for as long as the page.
std::vector<xmlNode*> evaluateOnSubtree(xmlNode* node, const char* expr) {
    xmlDoc* scratch = htmlNewDocNoDtD(nullptr, nullptr);
    if (scratch == nullptr)
        return {};
    xmlNode* const parent = node->parent;
    xmlNode* const next = node->next;
    xmlNode* const prev = node->prev;
    node->parent = reinterpret_cast<xmlNode*>(scratch);
    node->next = nullptr;
    node->prev = nullptr;
    scratch->children = node;
    scratch->last = node;
    std::vector<xmlNode*> matches = evaluate(scratch, node, expr);
    scratch->children = nullptr;
    scratch->last = nullptr;
    node->parent = parent;
    node->next = next;
    node->prev = prev;
    xmlFreeDoc(scratch);
    return matches;
}

xmlNode* firstMatch(xmlNode* root, const char* expr) {
    const std::vector<xmlNode*> matches = selectNodes(root, expr);
    return matches.empty() ? nullptr : matches.front();
}

} // namespace

void HtmlDocumentDeleter::operator()(xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

HtmlDocument parseHtml(std::string_view text) {
    constexpr int options =
        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    const int size = text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
    xmlDoc* doc = htmlReadMemory(text.data(), size, nullptr, "UTF-8", options);
    // libxml2 gives no document for an empty page; an empty one reads the same to every query.
    if (doc == nullptr)
        doc = htmlNewDocNoDtD(nullptr, nullptr);
    return HtmlDocument(doc);
}

xmlNode* documentNode(const HtmlDocument& document) {
    return reinterpret_cast<xmlNode*>(document.get());
}

std::vector<xmlNode*> selectNodes(xmlNode* root, const char* expr) {
    if (root == nullptr)
        return {};
    if (isDocument(root))
        return evaluate(reinterpret_cast<xmlDoc*>(root), root, expr);
    return evaluateOnSubtree(root, expr);
}

std::string getText(xmlNode* root, const char* expr) {
    const xmlNode* match = firstMatch(root, expr);
    return match == nullptr ? std::string() : std::string(trimWhiteSpace(textContent(match)));
}

std::optional<std::string> findNodeAttr(xmlNode* root, const char* expr, const char* attr) {
    const xmlNode* match = firstMatch(root, expr);
    if (match == nullptr)
        return std::nullopt;
    if (match->type != XML_ELEMENT_NODE)
        return std::string();
    // The parser keeps the first of two equal names, so the first hit is the one written first.
    for (const xmlAttr* property = match->properties; property != nullptr;
         property = property->next)
        if (std::string_view(reinterpret_cast<const char*>(property->name)) == attr)
            return textContent(reinterpret_cast<const xmlNode*>(property));
    return std::string();
}

std::string getNodeAttr(xmlNode* root, const char* expr, const char* attr) {
    std::optional<std::string> value = findNodeAttr(root, expr, attr);
    if (!value) {
        printLine(std::string("获取不到相关信息 请联系开发人员 expr:") + expr + " attr:" + attr);
        waitExit();
    }
    return *value;
}
