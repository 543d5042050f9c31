// HTML pages read with XPath: any text parses, and an expression is evaluated with the given node
// as the document root, so "//" searches that node's subtree only.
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

// The queries a page asks of every row, answered by walking the row instead of evaluating XPath:
// the same first match, found without building a node set.

// An element with the given name whose attribute has exactly the given value.
struct ElementTest {
    const char* name;
    const char* attr;
    const char* value;
};
// The first element in document order, the node itself included, that passes the test: the first
// match of "//name[@attr=\"value\"]" on the node. Nothing when none does.
xmlNode* firstElement(xmlNode* root, const ElementTest& test);
// The first element of the name in document order that lies inside one passing the test: the
// first match of "//outer//name".
xmlNode* firstElementInside(xmlNode* root, const ElementTest& outer, const char* name);
// Every element of the name that lies inside one passing the test, in document order and each
// once: the matches of "//outer//name".
std::vector<xmlNode*> elementsInside(xmlNode* root, const ElementTest& outer, const char* name);
// A node's text as getText takes it, and its attribute as getNodeAttr does.
std::string nodeText(const xmlNode* node);
std::string nodeAttr(const xmlNode* node, const char* attr);

} // namespace skinledger
