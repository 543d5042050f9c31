// HTML pages read with XPath: any text parses, and an expression is evaluated with the given node
// as the document root, so "//" searches that node's subtree only. A page read often and for a
// few values is read without a tree instead, its elements handed over as they are parsed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// libxml2's own types, declared where its headers put them.
typedef struct _xmlNode xmlNode;
typedef struct _xmlDoc xmlDoc;

namespace skinledger {

struct HtmlDocumentDeleter {
    void operator()(xmlDoc* doc) const;
};
using HtmlDocument = std::unique_ptr<xmlDoc, HtmlDocumentDeleter>;

HtmlDocument parseHtml(std::string_view text);
// The whole document as a node to evaluate expressions on.
xmlNode* documentNode(const HtmlDocument& document);

// Every match, in document order.
std::vector<xmlNode*> selectNodes(xmlNode* root, const char* expr);
// Text content of the first match (descendant text joined, comments left out, trimmed), or "".
std::string getText(xmlNode* root, const char* expr);
// The attribute of the first match ("" when absent), or nothing when no node matches.
std::optional<std::string> getNodeAttr(xmlNode* root, const char* expr, const char* attr);

// An element with the given name whose attribute has exactly the given value.
struct ElementTest {
    const char* name;
    const char* attr;
    const char* value;
};

// An element as a page read without a tree meets it, named and with its attributes as the tree
// would hold them.
struct HtmlElement {
    std::string_view name;                  // in lower case, a prefix before a colon left out
    const unsigned char* const* attributes; // libxml2's name and value pairs, ending in a null
    // The value of the first attribute of the name ("" when it is given without one), or nothing
    // when there is none.
    std::optional<std::string_view> attribute(const char* attr) const;
    // Whether it is a match of "//name[@attr=\"value\"]".
    bool passes(const ElementTest& test) const;
};

// How an element ended: by its own end tag, written in the page, or closed by the parser where
// the page leaves it open (another element's end tag or start, or the end of the page). A page cut
// short ends its open elements the second way only.
enum class ElementEnd { ownTag, implied };

// What a page read without a tree hands over, in document order: each element as it starts and
// ends, the ends matching the starts as the tree nests them, and the text between, comments left
// out. The tree's text inside an element is the text handed over while it is open.
class HtmlEvents {
public:
    virtual void start(const HtmlElement& element) = 0;
    virtual void end(ElementEnd how) = 0;
    virtual void text(std::string_view text) = 0;

protected:
    ~HtmlEvents() = default;
};

// The page read as parseHtml reads it, handed over as it is read instead of built into a tree:
// the elements and texts that parseHtml's tree would hold, found at a fraction of its cost.
void readHtml(std::string_view text, HtmlEvents& events);
// A text trimmed of leading and trailing white space as getText trims it.
std::string_view trimWhiteSpace(std::string_view text);

} // namespace skinledger
