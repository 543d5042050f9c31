// JSON reading: paths, the four ways of taking a value, walking, and text that is not clean JSON.
#include "common/json/json_reading.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
    for (const Case& c : cases) {
        EXPECT_EQ(textForms(walkArray(parseJson(c.json).root)), c.elements) << c.json;
        EXPECT_EQ(walkedTextForms(c.json), c.elements) << c.json;
    }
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

TEST(JsonReading, HandsEachWantedMemberOnceInTheOrderWritten) {
    struct Case {
        const char* json;
        std::vector<std::string> handed; // name=text form, in the order handed
    };
    const Case cases[] = {
        {R"({"b":2,"x":0,"a":1})", {"b=2", "a=1"}},
        {R"({"a":1,"a":2,"b":3,"b":4})", {"a=1", "b=3"}},
        {R"({"a":1})", {"a=1", "b="}},
        {R"({"\u0062":"escaped","a":{"b":1}})", {"b=escaped", R"(a={"b":1})"}},
        {R"({"a" : [ 1 ] , "b" : null })", {"a=[ 1 ]", "b="}},
        {R"([{"a":1}])", {"a=", "b="}},
        {R"("a")", {"a=", "b="}},
        {"", {"a=", "b="}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> handed;
        readJson(c.json, [&](JsonField root) {
            handed.clear();
            auto keep = [&handed](const char* name) {
                return [&handed, name](JsonField value) {
                    handed.push_back(std::string(name) + "=" + textForm(value));
                };
            };
            readMembers(root, {{"a", keep("a")}, {"b", keep("b")}});
        });
        EXPECT_EQ(handed, c.handed) << c.json;
    }
}

// A text with a byte that is not UTF-8 is read again, mended: what the first reading handed over
// is handed over again from the start, not added to.
TEST(JsonReading, ReadsAMendedTextFromItsStart) {
    std::vector<std::string> names;
    std::int64_t a = 0;
    const char* text = "{\"a\":7,\"names\":[\"x\",\"b\xFF\",\"\\ud800\"]}";
    const bool complete = readJson(text, [&](JsonField root) {
        names.clear();
        readMembers(root, {{"a", [&](JsonField value) { a = asInteger(value); }},
                           {"names", [&](JsonField list) {
                                walkArray(list, [&](JsonField name) {
                                    names.push_back(stringContent(name));
                                });
                            }}});
    });
    EXPECT_FALSE(complete);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(names, (std::vector<std::string>{"x", "b\uFFFD", "\uFFFD"}));
}

// Where the text breaks, the value the break falls in reads as missing and nothing after it is
// handed over.
TEST(JsonReading, HandsNothingPastABreak) {
    std::vector<std::string> handed;
    const bool complete = readJson(R"({"a":"x","b":[1,2,tru,4],"c":"never"})", [&](JsonField root) {
        handed.clear();
        readMembers(root, {{"a", [&](JsonField v) { handed.push_back(textForm(v)); }},
                           {"b",
                            [&](JsonField list) {
                                walkArray(list,
                                          [&](JsonField n) { handed.push_back(textForm(n)); });
                            }},
                           {"c", [&](JsonField v) { handed.push_back(textForm(v)); }}});
    });
    EXPECT_FALSE(complete);
    EXPECT_EQ(handed, (std::vector<std::string>{"x", "1", "2", ""}));
}

// A take may read a text of its own; each reading keeps to its own text.
TEST(JsonReading, ReadsATextInsideTheReadingOfAnother) {
    std::string outer, inner;
    readJson(R"({"a":"outer"})", [&](JsonField root) {
        readMembers(
            root,
            {{"a", [&](JsonField value) {
                  readJson(R"({"a":"inner"})", [&](JsonField other) {
                      readMembers(other, {{"a", [&](JsonField v) { inner = stringContent(v); }}});
                  });
                  outer = stringContent(value);
              }}});
    });
    EXPECT_EQ(outer, "outer");
    EXPECT_EQ(inner, "inner");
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
