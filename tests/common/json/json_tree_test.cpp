// The value tree: paths from a value found, what is kept of broken text, deep and large texts,
// and raw texts that stay valid with their document.
#include "common/json/json_tree.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_text_forms.hpp"

namespace skinledger {

namespace {

TEST(JsonTree, PathsStartFromAValueAlreadyFound) {
    const JsonDocument document = parseJson(R"({"response":{"trades":[{"tradeid":"9"}]}})");
    const JsonValue& response = jsonAt(document.root, "response");
    const std::vector<const JsonValue*> trades = walkArray(jsonAt(response, "trades"));
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(stringContent(jsonAt(*trades[0], "tradeid")), "9");
}

// Text that is not clean JSON: what was complete before the break is kept at the top level,
// anything broken below it reads as missing, and nothing throws.
TEST(JsonTree, KeepsWhatCanBeReachedOfBrokenText) {
    struct Case {
        const char* json;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {R"([{"n":"a"},{"n":"b"},{"n":"c)", {R"({"n":"a"})", R"({"n":"b"})"}},
        {R"([{"n":"a"},{"n":"b"},{"n":"c"})", {R"({"n":"a"})", R"({"n":"b"})", R"({"n":"c"})"}},
        {R"([{"n":"a"},{"n":"b"},)", {R"({"n":"a"})", R"({"n":"b"})"}},
        {R"([{"n":"a"},{"n":"b"}] trailing text)", {R"({"n":"a"})", R"({"n":"b"})"}},
        {R"([{"n":"a"}] [{"n":"b"}])", {R"({"n":"a"})"}},
        {"\xEF\xBB\xBF[{\"n\":\"a\"}]", {R"({"n":"a"})"}},
        {"[{\"n\":\"a\"},{\"n\":\"b\xE4\xB8", {R"({"n":"a"})"}},
        {"[{\"n\":\"a\"},{\"n\":\"b\xFF\"}]", {R"({"n":"a"})", "{\"n\":\"b\xEF\xBF\xBD\"}"}},
        {"[\"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\", \"\xE4\xB8\xAD\"]",
         {"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
          "\xEF\xBF\xBD\xEF\xBF\xBD",
          "\xE4\xB8\xAD"}},
        {"[{\"n\":\"a\"},{\"n\":\"b\tc\"}]", {R"({"n":"a"})"}},
        {R"([{"n":"a"},{"n":tru},{"n":"c"}])", {R"({"n":"a"})"}},
        {R"([1, 2 3])", {"1", "2"}},
        {R"([01])", {}},
        {R"(garbage [1])", {}},
        {"<html><body>502 Bad Gateway</body></html>", {}},
        {"\xFF\xFE[1]", {}},
        {"]", {}},
        {"[", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
}

TEST(JsonTree, KeepsTheCompleteMembersOfABrokenTopLevelObject) {
    const JsonDocument document =
        parseJson(R"({"success":true,"total_count":3,"purchases":{"1":{"paid_amount":)");
    EXPECT_TRUE(asTruth(jsonAt(document.root, "success")));
    EXPECT_EQ(asInteger(jsonAt(document.root, "total_count")), 3);
    EXPECT_EQ(jsonAt(document.root, "purchases").kind, JsonKind::missing);
}

TEST(JsonTree, SurvivesDeepNesting) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const JsonDocument document = parseJson(deep);
    EXPECT_EQ(document.root.kind, JsonKind::array);
    EXPECT_TRUE(document.root.elements.empty());
}

TEST(JsonTree, ReadsATenMegabyteList) {
    std::string text = "[";
    const std::string cookie = R"({"domain":".163.com","name":"n","value":"0123456789abcdef"},)";
    const std::size_t count = 10'000'000 / cookie.size();
    for (std::size_t i = 0; i < count; ++i)
        text += cookie;
    text.back() = ']';
    const JsonDocument document = parseJson(text);
    const std::vector<const JsonValue*> cookies = walkArray(document.root);
    ASSERT_EQ(cookies.size(), count);
    EXPECT_EQ(stringContent(jsonAt(*cookies.back(), "value")), "0123456789abcdef");
}

TEST(JsonTree, KeepsRawTextValidAfterTheDocumentMoves) {
    JsonDocument first = parseJson(R"({"id":12345678901234567890123})");
    const JsonDocument moved = std::move(first);
    EXPECT_EQ(textForm(jsonAt(moved.root, "id")), "12345678901234567890123");
}

} // namespace

} // namespace skinledger
