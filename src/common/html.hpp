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

} // namespace skinledger
