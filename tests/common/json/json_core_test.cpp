// What both shapes of JSON reading share, read in both: the four ways of taking a value, walking,
// the checks that tell a whole text, and the mending of text that is not clean JSON.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/json/json_tree.hpp"
#include "common/json/json_walk.hpp"
#include "support/json_text_forms.hpp"

namespace skinledger {

namespace {

// The value at a dotted path of a field read where it lies, handed to `take`.
void takeAt(JsonField field, std::string_view path, const std::function<void(JsonField)>& take) {
    const std::size_t dot = path.find('.');
    readMembers(field, {{path.substr(0, dot), [&](JsonField member) {
                             if (dot == std::string_view::npos)
                                 take(member);
                             else
                                 takeAt(member, path.substr(dot + 1), take);
                         }}});
}

// One way of taking the value at a path of a text read where it lies.
template <class Taken>
Taken takenAt(std::string_view text, std::string_view path, Taken (*way)(JsonField)) {
    Taken taken{};
    readJson(text,
             [&](JsonField root) { takeAt(root, path, [&](JsonField v) { taken = way(v); }); });
    return taken;
}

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
        // The same value read where it lies.
        using Text = std::string (*)(JsonField);
        EXPECT_EQ(takenAt(c.json, c.path, static_cast<Text>(stringContent)), c.content)
            << c.json << " " << c.path;
        EXPECT_EQ(takenAt(c.json, c.path, static_cast<Text>(textForm)), c.text)
            << c.json << " " << c.path;
        EXPECT_EQ(takenAt(c.json, c.path, static_cast<std::int64_t (*)(JsonField)>(asInteger)),
                  c.integer)
            << c.json << " " << c.path;
        EXPECT_EQ(takenAt(c.json, c.path, static_cast<bool (*)(JsonField)>(asTruth)), c.truth)
            << c.json << " " << c.path;
    }
}

// The text forms of the elements of a text read where it lies, walked as an array.
std::vector<std::string> walkedTextForms(std::string_view text) {
    std::vector<std::string> texts;
    readJson(text, [&](JsonField root) {
        texts.clear();
        walkArray(root, [&](JsonField element) { texts.push_back(textForm(element)); });
    });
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
    for (const Case& c : cases) {
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
        EXPECT_EQ(walkedTextForms(c.json), c.elements) << c.json;
    }
}

TEST(JsonReading, WalksAnObjectWithTheFirstOfTwoEqualNames) {
    struct Case {
        std::string json;
        std::vector<std::pair<std::string, std::string>> members;
    };
    // More names than a small table holds, then two of them again, one written with an escape.
    std::string many = "{";
    std::vector<std::pair<std::string, std::string>> manyMembers;
    for (int n = 0; n < 40; ++n) {
        many += "\"k" + std::to_string(n) + "\":" + std::to_string(n) + ",";
        manyMembers.emplace_back("k" + std::to_string(n), std::to_string(n));
    }
    many += R"("k3":"again","k\u0030":"escaped"})";
    const Case cases[] = {
        {R"({"b":1,"a":"x","b":2})", {{"b", "1"}, {"a", "x"}}},
        {R"({})", {}},
        {R"([{"a":1}])", {}},
        {R"("a")", {}},
        {"null", {}},
        {many, manyMembers},
    };
    for (const Case& c : cases) {
        // The document must outlive the loop: the members point into it.
        const JsonDocument document = parseJson(c.json);
        std::vector<std::pair<std::string, std::string>> members;
        for (const auto& [name, value] : walkObject(document.root))
            members.emplace_back(name, textForm(*value));
        EXPECT_EQ(members, c.members) << c.json;
        std::vector<std::pair<std::string, std::string>> walked;
        readJson(c.json, [&](JsonField root) {
            walkObject(root, [&](std::string_view name, JsonField value) {
                walked.emplace_back(name, textForm(value));
            });
        });
        EXPECT_EQ(walked, c.members) << c.json;
    }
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
    for (const Case& c : cases) {
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
        EXPECT_EQ(walkedTextForms(c.json), c.elements) << c.json;
    }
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
        {"[--22]", false},  // one minus sign at most
        {"[1e400]", false}, // beyond a real: read as missing
        {"[tru]", false},
        {"{\"a\":\"\xFF\"}", false},
        {"{\"a\":\"line\nbreak\"}", false},
        {"[1]\0"s, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseJson(c.text).complete, c.complete) << c.text;
        EXPECT_EQ(readJson(c.text, [](JsonField) {}), c.complete) << c.text;
    }
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    EXPECT_FALSE(parseJson(deep).complete);
    EXPECT_FALSE(readJson(deep, [](JsonField) {}));
}

// A text read where it lies is whole only when every part of it is, also the parts nobody reads:
// a page with a fault where no value is taken from must not pass for a whole page.
TEST(JsonReading, ChecksWhatNobodyTakes) {
    struct Case {
        std::string text;
        bool complete;
    };
    const Case cases[] = {
        {R"({"a":1,"b":[true,{"c":"\u5361\n"},null,-1.5e3,12345678901234567890]})", true},
        {R"({"a":1,"b":"x\"y\\z","c\"":0})", true},
        {R"({"a":1,"b":[1 2]})", false},
        {R"({"a":1,"b":{"c" 1}})", false},
        {R"({"a":1,"b":"x":2})", false},
        {R"({"a":1,"b":{"c":"x":2}})", false},
        {R"({"a":1,"\u0062":"x":2})", false},
        {R"({"a":1,"b":{"c":1,}})", false},
        {R"({"a":1,"b":[1,]})", false},
        {R"({"a":1,"b":tru})", false},
        {R"({"a":1,"b":nul})", false},
        {R"({"a":1,"b":01})", false},
        {R"({"a":1,"b":-})", false},
        {R"({"a":1,"b":1.})", false},
        {R"({"a":1,"b":1e400})", false},
        {R"({"a":1,"b":12x})", false},
        {R"({"a":1,"b":"\x"})", false},
        {R"({"a":1,"b\x":2})", false},
        {R"({"a":1,"b":"\u12"})", false},
        {R"({"a":1,"b":"\ud800"})", true}, // valid, though read as U+FFFD
        {R"({"a":1,"b":"\ud800","c":"\q"})", false},
        {"{\"a\":1,\"b\":\"tab\there\"}", false},
        {R"({"a":1,"b":[[[]]]]})", false},
        {R"({"a":1,"b":{"c":[}]})", false},
    };
    for (const Case& c : cases) {
        std::int64_t a = 0;
        const bool complete = readJson(c.text, [&](JsonField root) {
            readMembers(root, {{"a", [&](JsonField value) { a = asInteger(value); }}});
        });
        EXPECT_EQ(complete, c.complete) << c.text;
        EXPECT_EQ(a, 1) << c.text;
        EXPECT_EQ(parseJson(c.text).complete, c.complete) << c.text;
    }
}

} // namespace

} // namespace skinledger
