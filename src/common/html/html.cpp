// HTML pages read with libxml2's forgiving parser and XPath 1.0.
#include "common/html/html.hpp"

#include <climits>
#include <cstring>
#include <exception>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <memory>
#include <utility>

#include "common/html/libxml_memory.hpp"
#include "common/text/ascii.hpp"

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

constexpr int parseOptions =
    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

struct ParserContext {
    htmlParserCtxt* context = htmlNewParserCtxt();
    ParserContext() = default;
    ParserContext(const ParserContext&) = delete;
    ParserContext& operator=(const ParserContext&) = delete;
    ~ParserContext() { htmlFreeParserCtxt(context); }
};

// libxml2 takes a length as an int; a page beyond it is read up to there.
int sizeLimited(std::string_view text) {
    return text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
}

// libxml2's own copy of a text, freed with xmlFree whatever happens next.
std::string ownedText(xmlChar* text) {
    const std::unique_ptr<xmlChar, void (*)(xmlChar*)> owned(text, [](xmlChar* t) { xmlFree(t); });
    // No text at all may be memory that ran out, not an empty attribute.
    throwIfLibxmlRanOutOfMemory();
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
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
    prepareLibxml();
    thread_local Queries queries;
    throwIfLibxmlRanOutOfMemory();
    return queries.xpath == nullptr || queries.scratch == nullptr ? nullptr : &queries;
}

// The expression compiled on its first use; nothing when it is not valid XPath.
xmlXPathCompExpr* compiledExpr(Queries& queries, const char* expr) {
    for (const auto& [text, compiled] : queries.compiled)
        if (text == expr)
            return compiled;
    xmlXPathCompExpr* compiled =
        xmlXPathCtxtCompile(queries.xpath, reinterpret_cast<const xmlChar*>(expr));
    if (compiled == nullptr)
        throwIfLibxmlRanOutOfMemory();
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
    // Memory that ran out may have cut the node set short: no match is not to be believed.
    const std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> owned(result,
                                                                           xmlXPathFreeObject);
    throwIfLibxmlRanOutOfMemory();
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr)
        matches.assign(result->nodesetval->nodeTab,
                       result->nodesetval->nodeTab + result->nodesetval->nodeNr);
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

xmlNode* firstMatch(xmlNode* root, const char* expr) {
    const std::vector<xmlNode*> matches = selectNodes(root, expr);
    return matches.empty() ? nullptr : matches.front();
}

// The element names and the depth limit are the tree builder's (libxml2's xmlSAX2StartElement), so
// that the elements handed over are the ones its tree holds, named as it names them.
struct EventReading {
    HtmlEvents* events;
    // The names of the elements open, as the parser named them at their start; it names each end
    // from its own list of open elements, which a page broken off inside a start tag leaves one
    // short, so that an end's name may belong to another element than the one ended.
    std::vector<const xmlChar*> open;
    bool stopped = false;
    std::exception_ptr failure; // thrown by a handler of ours, thrown again once libxml2 returns
};

EventReading& readingOf(void* context) {
    return *static_cast<EventReading*>(static_cast<htmlParserCtxt*>(context)->_private);
}

// An exception may not pass through libxml2's frames: it is kept and the parser stopped.
template <class Handler> void handled(void* context, Handler&& handler) {
    EventReading& reading = readingOf(context);
    if (reading.failure)
        return;
    try {
        handler(reading);
    } catch (...) {
        reading.failure = std::current_exception();
        xmlStopParser(static_cast<htmlParserCtxt*>(context));
    }
}

// The tree names an element by what follows the first colon of its name, unless the colon begins
// or ends the name.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == name.size())
        return name;
    return name.substr(colon + 1);
}

void startElement(void* context, const xmlChar* name, const xmlChar** attributes) {
    handled(context, [&](EventReading& reading) {
        if (reading.stopped)
            return;
        // The tree builder refuses an element nested deeper than this and stops the parser.
        if (reading.open.size() > xmlParserMaxDepth) {
            reading.stopped = true;
            xmlStopParser(static_cast<htmlParserCtxt*>(context));
            return;
        }
        reading.open.push_back(name);
        reading.events->start(
            HtmlElement{localName(reinterpret_cast<const char*>(name)), attributes});
    });
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether the parser has just read the element's own end tag: "</", its name in any letter case,
// any blanks and ">", ending where the input stands now. libxml2 ends an element it closes itself
// while reading something else (another element's end tag or start, the end of the page), so only
// an element's own end tag leaves this behind it. The name is the parser's, in lower case.
bool ownEndTagJustRead(const htmlParserCtxt* parser, std::string_view name) {
    const xmlParserInput* input = parser->input;
    if (input == nullptr || input->base == nullptr || input->cur == nullptr)
        return false;
    std::string_view read(reinterpret_cast<const char*>(input->base),
                          static_cast<std::size_t>(input->cur - input->base));
    if (!read.ends_with('>'))
        return false;
    read.remove_suffix(1);
    while (!read.empty() && isBlank(read.back()))
        read.remove_suffix(1);
    if (read.size() < name.size() + 2)
        return false;
    const std::string_view tag = read.substr(read.size() - name.size() - 2);
    if (!tag.starts_with("</"))
        return false;
    for (std::size_t at = 0; at < name.size(); ++at)
        if (lowerAscii(tag[2 + at]) != name[at])
            return false;
    return true;
}

void endElement(void* context, const xmlChar* name) {
    handled(context, [&](EventReading& reading) {
        if (reading.open.empty())
            return;
        const bool own = xmlStrEqual(reading.open.back(), name) &&
                         ownEndTagJustRead(static_cast<const htmlParserCtxt*>(context),
                                           reinterpret_cast<const char*>(name));
        reading.open.pop_back();
        reading.events->end(own ? ElementEnd::ownTag : ElementEnd::implied);
    });
}

// Script and style contents come as CDATA blocks, which the tree's text includes like any other.
void characters(void* context, const xmlChar* text, int length) {
    handled(context, [&](EventReading& reading) {
        if (!reading.stopped && !reading.open.empty())
            reading.events->text(std::string_view(reinterpret_cast<const char*>(text),
                                                  static_cast<std::size_t>(length)));
    });
}

// A node's text as getText takes it, and its attribute as getNodeAttr does.
std::string nodeText(const xmlNode* node) {
    return std::string(trimWhiteSpace(textContent(node)));
}

std::string nodeAttr(const xmlNode* node, const char* attr) {
    // The parser keeps the first of two equal names, so the first hit is the one written first.
    return ownedText(xmlGetProp(node, reinterpret_cast<const xmlChar*>(attr)));
}

} // namespace

std::string_view trimWhiteSpace(std::string_view text) {
    // Every white space begins with a control, a space or a lead byte at or above 0xC2, and ends
    // with a control, a space or a continuation byte: most texts have neither at either end.
    const auto visible = [](char c) { return c > ' ' && static_cast<unsigned char>(c) < 0x80; };
    if (text.empty() || (visible(text.front()) && visible(text.back())))
        return text;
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

void HtmlDocumentDeleter::operator()(xmlDoc* doc) const {
    xmlFreeDoc(doc);
}

HtmlDocument parseHtml(std::string_view text) {
    prepareLibxml();
    // One parser context for every page: its dictionary of names outlives each page, so the names
    // of the next one are found rather than made.
    thread_local ParserContext parser;
    const int size = sizeLimited(text);
    xmlDoc* doc =
        parser.context == nullptr
            ? htmlReadMemory(text.data(), size, nullptr, "UTF-8", parseOptions)
            : htmlCtxtReadMemory(parser.context, text.data(), size, nullptr, "UTF-8", parseOptions);
    // libxml2 gives no document for an empty page; an empty one reads the same to every query.
    if (doc == nullptr)
        doc = htmlNewDocNoDtD(nullptr, nullptr);
    HtmlDocument document(doc);
    throwIfLibxmlRanOutOfMemory();
    return document;
}

void readHtml(std::string_view text, HtmlEvents& events) {
    // A context of its own whose handlers are ours alone: the same parser, and no tree.
    struct EventParser : ParserContext {
        EventParser() {
            if (context == nullptr)
                return;
            xmlSAXHandler handlers{};
            handlers.initialized = 1;
            handlers.startElement = startElement;
            handlers.endElement = endElement;
            handlers.characters = characters;
            handlers.cdataBlock = characters;
            *context->sax = handlers;
        }
    };
    prepareLibxml();
    thread_local EventParser parser;
    throwIfLibxmlRanOutOfMemory();
    if (parser.context == nullptr)
        return;
    EventReading reading{&events};
    parser.context->_private = &reading;
    // No handler of ours makes a document.
    xmlFreeDoc(htmlCtxtReadMemory(parser.context, text.data(), sizeLimited(text), nullptr, "UTF-8",
                                  parseOptions));
    parser.context->_private = nullptr;
    throwIfLibxmlRanOutOfMemory();
    if (reading.failure)
        std::rethrow_exception(reading.failure);
    // A start tag cut off by the end of the page is closed without an end event.
    for (; !reading.open.empty(); reading.open.pop_back())
        events.end(ElementEnd::implied);
}

std::optional<std::string_view> HtmlElement::attribute(const char* attr) const {
    if (attributes == nullptr)
        return std::nullopt;
    // The parser has already dropped the later of two equal names.
    for (const unsigned char* const* at = attributes; *at != nullptr; at += 2) {
        const char* name = reinterpret_cast<const char*>(at[0]);
        if (std::strcmp(name, attr) != 0)
            continue;
        if (at[1] != nullptr)
            return std::string_view(reinterpret_cast<const char*>(at[1]));
        // Given without a value, a boolean attribute ("checked") holds its own name.
        return htmlIsBooleanAttr(at[0]) ? std::string_view(name) : std::string_view();
    }
    return std::nullopt;
}

bool HtmlElement::passes(const ElementTest& test) const {
    return name == test.name && attribute(test.attr) == std::string_view(test.value);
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

} // namespace skinledger
