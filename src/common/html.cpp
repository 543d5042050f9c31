// HTML pages read with libxml2's forgiving parser and XPath 1.0.
#include "common/html.hpp"

#include <climits>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <memory>
#include <utility>

namespace skinledger {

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

// libxml2's own copy of a text, freed with xmlFree.
std::string ownedText(xmlChar* text) {
    if (text == nullptr)
        return {};
    std::string copy(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return copy;
}

// The text of the node and its descendants in document order; comments and processing
// instructions hold none, even when the match is one.
std::string textContent(const xmlNode* node) {
    if (node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE)
        return {};
    return ownedText(xmlNodeGetContent(node));
}

bool isDocument(const xmlNode* node) {
    return node->type == XML_HTML_DOCUMENT_NODE || node->type == XML_DOCUMENT_NODE;
}

// What every page's queries share, made on the first query and kept: a page is read with a few
// fixed expressions asked hundreds of times, and an XPath context or a compiled expression costs
// far more to make than to use.
struct Queries {
    xmlXPathContext* xpath = xmlXPathNewContext(nullptr);
    // Stands in for the page while a node is the root of an evaluation.
    xmlDoc* scratch = htmlNewDocNoDtD(nullptr, nullptr);
    std::vector<std::pair<std::string, xmlXPathCompExpr*>> compiled;

    Queries() {
        // A query that goes wrong just matches nothing; libxml2 would print it to standard error,
        // which is the crash log. (The error's pointer type differs between libxml2 versions.)
        if (xpath != nullptr)
            xpath->error = [](void*, auto) {};
    }
    ~Queries() {
        for (auto& [expr, compiledExpr] : compiled)
            xmlXPathFreeCompExpr(compiledExpr);
        xmlXPathFreeContext(xpath);
        xmlFreeDoc(scratch);
    }
    Queries(const Queries&) = delete;
    Queries& operator=(const Queries&) = delete;
};

Queries* sharedQueries() {
    thread_local Queries queries;
    return queries.xpath == nullptr || queries.scratch == nullptr ? nullptr : &queries;
}

// The expression compiled on its first use; nothing when it is not valid XPath.
xmlXPathCompExpr* compiledExpr(Queries& queries, const char* expr) {
    for (const auto& [text, compiled] : queries.compiled)
        if (text == expr)
            return compiled;
    xmlXPathCompExpr* compiled =
        xmlXPathCtxtCompile(queries.xpath, reinterpret_cast<const xmlChar*>(expr));
    queries.compiled.emplace_back(expr, compiled);
    return compiled;
}

std::vector<xmlNode*> evaluate(Queries& queries, xmlDoc* document, xmlNode* context,
                               const char* expr) {
    std::vector<xmlNode*> matches;
    xmlXPathCompExpr* compiled = compiledExpr(queries, expr);
    if (compiled == nullptr)
        return matches;
    // Each evaluation starts as on a fresh context.
    queries.xpath->doc = document;
    queries.xpath->node = context;
    queries.xpath->contextSize = -1;
    queries.xpath->proximityPosition = -1;
    xmlXPathObject* result = xmlXPathCompiledEval(compiled, queries.xpath);
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr)
        matches.assign(result->nodesetval->nodeTab,
                       result->nodesetval->nodeTab + result->nodesetval->nodeNr);
    xmlXPathFreeObject(result);
    return matches;
}

// For one evaluation the node becomes the only child of the scratch document, so that "/" and "//"
// reach no further than its subtree; its links into its own page are put back afterwards. The
// matches are the page's own nodes, valid for as long as the page.
std::vector<xmlNode*> evaluateOnSubtree(Queries& queries, xmlNode* node, const char* expr) {
    xmlDoc* scratch = queries.scratch;
    xmlNode* const parent = node->parent;
    xmlNode* const next = node->next;
    xmlNode* const prev = node->prev;
    node->parent = reinterpret_cast<xmlNode*>(scratch);
    node->next = nullptr;
    node->prev = nullptr;
    scratch->children = node;
    scratch->last = node;
    std::vector<xmlNode*> matches = evaluate(queries, scratch, node, expr);
    scratch->children = nullptr;
    scratch->last = nullptr;
    node->parent = parent;
    node->next = next;
    node->prev = prev;
    return matches;
}

bool isNamed(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name));
}

// The attribute's value equals the text, compared where it lies when it is one text node, as the
// parser leaves it.
bool attributeEquals(const xmlNode* node, const char* attr, const char* value) {
    for (const xmlAttr* at = node->properties; at != nullptr; at = at->next) {
        if (at->ns != nullptr || !xmlStrEqual(at->name, reinterpret_cast<const xmlChar*>(attr)))
            continue;
        const xmlNode* text = at->children;
        if (text == nullptr)
            return *value == '\0';
        if (text->next == nullptr && text->type == XML_TEXT_NODE)
            return xmlStrEqual(text->content, reinterpret_cast<const xmlChar*>(value));
        return ownedText(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(at))) == value;
    }
    return false;
}

bool passes(const xmlNode* node, const ElementTest& test) {
    return isNamed(node, test.name) && attributeEquals(node, test.attr, test.value);
}

// The node after `node` in document order within the subtree of `root`, going into its children
// only when `down`.
xmlNode* nextInSubtree(xmlNode* node, const xmlNode* root, bool down) {
    if (down && (node->type == XML_ELEMENT_NODE || isDocument(node)) && node->children != nullptr)
        return node->children;
    for (; node != root; node = node->parent)
        if (node->next != nullptr)
            return node->next;
    return nullptr;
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
    // One parser context for every page: its dictionary of names outlives each page, so the names
    // of the next one are found rather than made.
    struct Parser {
        htmlParserCtxt* context = htmlNewParserCtxt();
        ~Parser() { htmlFreeParserCtxt(context); }
    };
    thread_local Parser parser;
    const int size = text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
    xmlDoc* doc =
        parser.context == nullptr
            ? htmlReadMemory(text.data(), size, nullptr, "UTF-8", options)
            : htmlCtxtReadMemory(parser.context, text.data(), size, nullptr, "UTF-8", options);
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
    Queries* queries = sharedQueries();
    if (queries == nullptr)
        return {};
    if (isDocument(root))
        return evaluate(*queries, reinterpret_cast<xmlDoc*>(root), root, expr);
    return evaluateOnSubtree(*queries, root, expr);
}

std::string getText(xmlNode* root, const char* expr) {
    const xmlNode* match = firstMatch(root, expr);
    return match == nullptr ? std::string() : nodeText(match);
}

std::optional<std::string> getNodeAttr(xmlNode* root, const char* expr, const char* attr) {
    const xmlNode* match = firstMatch(root, expr);
    if (match == nullptr)
        return std::nullopt;
    return nodeAttr(match, attr);
}

xmlNode* firstElement(xmlNode* root, const ElementTest& test) {
    for (xmlNode* node = root; node != nullptr; node = nextInSubtree(node, root, true))
        if (passes(node, test))
            return node;
    return nullptr;
}

// Hands each element of the name inside one passing the test to `take`, in document order and
// each once, until it returns true; returns whether it did. Everything inside an element that
// passes lies inside it, whatever passes further in, so each such subtree is walked once.
template <class Take>
bool forEachInside(xmlNode* root, const ElementTest& outer, const char* name, Take take) {
    for (xmlNode* node = root; node != nullptr;) {
        if (!passes(node, outer)) {
            node = nextInSubtree(node, root, true);
            continue;
        }
        for (xmlNode* inner = node->children; inner != nullptr;
             inner = nextInSubtree(inner, node, true))
            if (isNamed(inner, name) && take(inner))
                return true;
        node = nextInSubtree(node, root, false);
    }
    return false;
}

xmlNode* firstElementInside(xmlNode* root, const ElementTest& outer, const char* name) {
    xmlNode* first = nullptr;
    forEachInside(root, outer, name, [&](xmlNode* match) {
        first = match;
        return true;
    });
    return first;
}

std::vector<xmlNode*> elementsInside(xmlNode* root, const ElementTest& outer, const char* name) {
    std::vector<xmlNode*> matches;
    forEachInside(root, outer, name, [&](xmlNode* match) {
        matches.push_back(match);
        return false;
    });
    return matches;
}

std::string nodeText(const xmlNode* node) {
    return std::string(trimWhiteSpace(textContent(node)));
}

std::string nodeAttr(const xmlNode* node, const char* attr) {
    // The parser keeps the first of two equal names, so the first hit is the one written first.
    return ownedText(xmlGetProp(node, reinterpret_cast<const xmlChar*>(attr)));
}

} // namespace skinledger
