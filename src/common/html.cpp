// Placeholder until this stage is built.
#include "common/html.hpp"

void HtmlDocumentDeleter::operator()(xmlDoc*) const {}
HtmlDocument parseHtml(std::string_view) {
    return nullptr;
}
xmlNode* documentNode(const HtmlDocument&) {
    return nullptr;
}
std::vector<xmlNode*> selectNodes(xmlNode*, const char*) {
    return {};
}
std::string getText(xmlNode*, const char*) {
    return {};
}
std::optional<std::string> findNodeAttr(xmlNode*, const char*, const char*) {
    return {};
}
std::string getNodeAttr(xmlNode*, const char*, const char*) {
    return {};
}
