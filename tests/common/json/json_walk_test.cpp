// The page walk: wanted members picked out of an object, a mended text read again from its
// start, nothing handed past a break, and a reading inside the reading of another.
#include "common/json/json_walk.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skinledger {

namespace {

TEST(JsonWalk, HandsEachWantedMemberOnceInTheOrderWritten) {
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
TEST(JsonWalk, ReadsAMendedTextFromItsStart) {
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
TEST(JsonWalk, HandsNothingPastABreak) {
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
TEST(JsonWalk, ReadsATextInsideTheReadingOfAnother) {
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

} // namespace

} // namespace skinledger
