// scripts/check-sizes on small source trees: a file over 450 lines and a function over 50 each fail
// naming the file and line; lambdas and classes count with the function or type around them.
#include <gtest/gtest.h>

#include <string>

#include "support/source_tree.hpp"

namespace skinledger {

namespace {

ChildResult checkTree(const SourceTree& files) {
    return checkSourceTree("check-sizes", files);
}

std::string lines(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

TEST(CheckSizes, NamesEachLongFileAndFunctionByFileAndLine) {
    struct Case {
        const char* what;
        SourceTree files;
        std::string out; // empty: the tree passes
    };
    const std::string body50 = lines(50, "    a += 1; // a brace in a comment: }");
    const Case cases[] = {
        {"a function of 50 lines in a namespace, a method of 50 in a struct, 450 lines in all",
         {{"a/f.cpp", "namespace x {\nint f(int a) {\n" + body50 + "}\n" +
                          "struct S {\n    int g(int a) const {\n" + body50 + "    }\n};\n" +
                          lines(450 - 110, "// more") + "}\n"}},
         ""},
        {"a function of 51 lines, a method of 51 whose body holds braces in strings",
         {{"a/f.cpp", "int f(int a) {\n" + body50 + "    a += 2;\n}\n" +
                          "struct S {\n    void g() {\n" + lines(51, "        s = \"{\";") +
                          "    }\n};\n"}},
         "src/a/f.cpp:1: a function of 51 lines (at most 50)\n"
         "src/a/f.cpp:55: a function of 51 lines (at most 50)\n"},
        {"a lambda counts with its function, a control block never on its own",
         {{"a/f.cpp", "void h() {\n    auto l = [] {\n" + lines(30, "        x();") + "    };\n" +
                          "    if (y) {\n" + lines(30, "        y();") + "    }\n}\n"}},
         "src/a/f.cpp:1: a function of 64 lines (at most 50)\n"},
        {"a function whose signature runs over two lines, as clang-format breaks a long one",
         {{"a/f.cpp", "namespace x {\nstd::string describeFailure(int a,\n" + std::string(28, ' ') +
                          "int b) {\n" + body50 + "    a += b;\n}\n}\n"}},
         "src/a/f.cpp:3: a function of 51 lines (at most 50)\n"},
        {"a file of 451 lines",
         {{"a/long.hpp", lines(451, "// text")}},
         "src/a/long.hpp: 451 lines (at most 450)\n"},
    };
    for (const Case& c : cases) {
        const ChildResult result = checkTree(c.files);
        EXPECT_EQ(result.out, c.out) << c.what;
        EXPECT_EQ(result.exitCode, c.out.empty() ? 0 : 1) << c.what << "\n" << result.err;
    }
}

} // namespace

} // namespace skinledger
