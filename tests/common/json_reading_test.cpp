// JSON reading: paths, the four ways of taking a value, walking, and text that is not clean JSON.
#include "common/json_reading.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skinledger {

namespace {

struct ValueCase {
    const char* json;
    const char* path;
    const char* content;
    const char* text;
    std::int64_t integer;
    bool truth;
};

TEST(JsonReading, TakesValuesInFourWays) {
    const ValueCase cases[] = {
        {R"({"a":"x"})", "a", "x", "x", 0, false},
        {R"({"a":"\u4e2d\n"})", "a", "中\n", "中\n", 0, false},
        {R"({"a":"42"})", "a", "42", "42", 42, false},
        {R"({"a":"-42"})", "a", "-42", "-42", -42, false},
        {R"({"a":"+42"})", "a", "+42", "+42", 0, false},
        {R"({"a":" 42"})", "a", " 42", " 42", 0, false},
        {R"({"a":"4.5"})", "a", "4.5", "4.5", 0, false},
        {R"({"a":"-"})", "a", "-", "-", 0, false},
        {R"({"a":"99999999999999999999"})", "a", "99999999999999999999", "99999999999999999999", 0,
         false},
        {R"({"a":"1"})", "a", "1", "1", 1, true},
        {R"({"a":"T"})", "a", "T", "T", 0, true},
        {R"({"a":"TRUE"})", "a", "TRUE", "TRUE", 0, true},
        {R"({"a":"yes"})", "a", "yes", "yes", 0, false},
        {R"({"a":""})", "a", "", "", 0, false},
        {R"({"a":5820347862359877520})", "a", "", "5820347862359877520", 5820347862359877520, true},
        {R"({"a":-9007199254740993})", "a", "", "-9007199254740993", -9007199254740993, true},
        {R"({"a":99999999999999999999})", "a", "", "99999999999999999999", INT64_MAX, true},
        {R"({"a":1e20})", "a", "", "100000000000000000000", INT64_MAX, true},
        {R"({"a":1.291304347826087e21})", "a", "", "1291304347826087000000", INT64_MAX, true},
        {R"({"a":-1e23})", "a", "", "-100000000000000000000000", INT64_MIN, true},
        {R"({"a":12.9})", "a", "", "12.9", 12, true},
        {R"({"a":-12.9})", "a", "", "-12.9", -12, true},
        {R"({"a":1.50})", "a", "", "1.5", 1, true},
        {R"({"a":2e3})", "a", "", "2000", 2000, true},
        {R"({"a":1E-7})", "a", "", "0.0000001", 0, true},
        {R"({"a":0})", "a", "", "0", 0, false},
        {R"({"a":-0.0})", "a", "", "-0", 0, false},
        {R"({"a":0.1})", "a", "", "0.1", 0, true},
        {R"({"a":true})", "a", "", "true", 1, true},
        {R"({"a":false})", "a", "", "false", 0, false},
        {R"({"a":null})", "a", "", "", 0, false},
        {R"({"a":{ "b" : [1, 2] }})", "a", "", R"({ "b" : [1, 2] })", 0, false},
        {R"({"a":[ 1 ,"x" ] })", "a", "", R"([ 1 ,"x" ])", 0, false},
        {R"({"a":[]})", "a", "", "[]", 0, false},
        {R"({"a":1})", "b", "", "", 0, false},
        {R"({"data":{"id":7,"nickname":"n"}})", "data.id", "", "7", 7, true},
        {R"({"data":{"id":"7"}})", "data.id.x", "", "", 0, false},
        {R"({"data":[{"id":7}]})", "data.id", "", "", 0, false},
        {R"({"a":1,"a":2})", "a", "", "1", 1, true},
        {R"({"d":{"x":1},"d":{"x":2,"y":3}})", "d.y", "", "", 0, false},
        {R"({"a.b":1})", "a.b", "", "", 0, false},
    };
    for (const ValueCase& c : cases) {
        const JsonDocument document = parseJson(c.json);
        const JsonValue& value = jsonAt(document.root, c.path);
        EXPECT_EQ(stringContent(value), c.content) << c.json << " " << c.path;
        EXPECT_EQ(textForm(value), c.text) << c.json << " " << c.path;
        EXPECT_EQ(asInteger(value), c.integer) << c.json << " " << c.path;
        EXPECT_EQ(asTruth(value), c.truth) << c.json << " " << c.path;
    }
}

TEST(JsonReading, PathsStartFromAValueAlreadyFound) {
    const JsonDocument document = parseJson(R"({"response":{"trades":[{"tradeid":"9"}]}})");
    const JsonValue& response = jsonAt(document.root, "response");
    const std::vector<const JsonValue*> trades = walkArray(jsonAt(response, "trades"));
    ASSERT_EQ(trades.size(), 1u);
    EXPECT_EQ(stringContent(jsonAt(*trades[0], "tradeid")), "9");
}

std::vector<std::string> textForms(const std::vector<const JsonValue*>& values) {
    std::vector<std::string> texts;
    for (const JsonValue* value : values)
        texts.push_back(textForm(*value));
    return texts;
}

TEST(JsonReading, WalksAnyValueAsAnArray) {
    struct Case {
        const char* json;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {"[1, \"a\", [2], {}]", {"1", "a", "[2]", "{}"}},
        {"[]", {}},
        {"null", {}},
        {"", {}},
        {"   \n\t ", {}},
        {"{\"x\":1}", {"{\"x\":1}"}},
        {"\"text\"", {"text"}},
        {"7", {"7"}},
        {"false", {"false"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
}

TEST(JsonReading, WalksAnObjectWithTheFirstOfTwoEqualNames) {
    struct Case {
        const char* json;
        std::vector<std::pair<std::string, std::string>> members;
    };
    const Case cases[] = {
        {R"({"b":1,"a":"x","b":2})", {{"b", "1"}, {"a", "x"}}},
        {R"({})", {}},
        {R"([{"a":1}])", {}},
        {R"("a")", {}},
        {"null", {}},
    };
    for (const Case& c : cases) {
        // The document must outlive the loop: the members point into it.
        const JsonDocument document = parseJson(c.json);
        std::vector<std::pair<std::string, std::string>> members;
        for (const auto& [name, value] : walkObject(document.root))
            members.emplace_back(name, textForm(*value));
        EXPECT_EQ(members, c.members) << c.json;
    }
}

// Text that is not clean JSON: what was complete before the break is kept at the top level,
// anything broken below it reads as missing, and nothing throws.
TEST(JsonReading, KeepsWhatCanBeReachedOfBrokenText) {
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

// Valid JSON all the same: only the half pair is lost, not the string or what follows it.
TEST(JsonReading, ReadsHalfASurrogatePairAsTheReplacementCharacter) {
    struct Case {
        const char* json;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {R"(["a\ud800b", "next"])", {"a\uFFFDb", "next"}},
        {R"(["\udc00", "next"])", {"\uFFFD", "next"}},
        {R"(["\ud800\u0041"])", {"\uFFFDA"}},
        {R"(["\ud800\ud83d\ude00"])", {"\uFFFD\U0001F600"}},
        {R"(["\ud83d\ude00", "\\ud800"])", {"\U0001F600", "\\ud800"}},
        {R"(["x\ud800)", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
}

TEST(JsonReading, KeepsTheCompleteMembersOfABrokenTopLevelObject) {
    const JsonDocument document =
        parseJson(R"({"success":true,"total_count":3,"purchases":{"1":{"paid_amount":)");
    EXPECT_TRUE(asTruth(jsonAt(document.root, "success")));
    EXPECT_EQ(asInteger(jsonAt(document.root, "total_count")), 3);
    EXPECT_EQ(jsonAt(document.root, "purchases").kind, JsonValue::Kind::missing);
}

// Whether the text was one whole JSON value: what a history page must be before it is believed.
TEST(JsonReading, TellsWhetherTheTextWasOneWholeValue) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        bool complete;
    };
    const Case cases[] = {
        {"{}", true},
        {" [1, 2]\r\n", true},
        {"null", true},
        {"\"text\"", true},
        {"-12.5e3", true},
        {R"({"a":{"b":[true,false,null,"\u5361"]},"a":2})", true},
        {"\xEF\xBB\xBF{}", true}, // the byte-order mark the reader ignores
        {R"({"id":123456789012345678901234567890})", true},
        {R"({"name":"\ud800"})", true}, // valid JSON that reads as U+FFFD
        {"", false},
        {"   ", false},
        {"<html></html>", false},
        {R"({"a":1)", false},
        {R"({"a":1,"b")", false},
        {R"({"a":"cut)", false},
        {R"([1,2)", false},
        {R"([{"a":1},{"b":2})", false},
        {"{} x", false},
        {"{}}", false},
        {"[1]]", false},
        {"{} {}", false},
        {"1 2", false},
        {R"({"a":1,})", false},
        {"[1 2]", false},
        {R"({"a" 1})", false},
        {"[01]", false},
        {"[1e400]", false}, // beyond a real: read as missing
        {"[tru]", false},
        {"{\"a\":\"\xFF\"}", false},
        {"{\"a\":\"line\nbreak\"}", false},
        {"[1]\0"s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseJson(c.text).complete, c.complete) << c.text;
    EXPECT_FALSE(parseJson(std::string(600, '[') + std::string(600, ']')).complete);
}

TEST(JsonReading, SurvivesDeepNesting) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const JsonDocument document = parseJson(deep);
    EXPECT_EQ(document.root.kind, JsonValue::Kind::array);
    EXPECT_TRUE(document.root.elements.empty());
}

TEST(JsonReading, ReadsATenMegabyteList) {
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

TEST(JsonReading, KeepsRawTextValidAfterTheDocumentMoves) {
    JsonDocument first = parseJson(R"({"id":12345678901234567890123})");
    const JsonDocument moved = std::move(first);
    EXPECT_EQ(textForm(jsonAt(moved.root, "id")), "12345678901234567890123");
}

} // namespace

} // namespace skinledger
