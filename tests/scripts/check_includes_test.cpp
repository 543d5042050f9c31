// scripts/check-includes on small source trees: an include that goes upward and a cycle of files
// each fail naming the file and line; includes that follow the order pass.
#include <gtest/gtest.h>

#include "support/source_tree.hpp"

namespace skinledger {

namespace {

ChildResult checkTree(const SourceTree& files) {
    return checkSourceTree("check-includes", files);
}

std::string summary(int faults) {
    return std::to_string(faults) + " include fault(s); the order from the top: main, app, "
                                    "{history, report, sessions}, {net, store}, common, platform\n";
}

TEST(CheckIncludes, NamesEachUpwardIncludeAndCycleByFileAndLine) {
    struct Case {
        const char* what;
        SourceTree files;
        std::string out; // empty: the tree passes
    };
    const Case cases[] = {
        {"every include downward or within its module, a header and its source together",
         {{"main.cpp", "#include \"app/run.hpp\"\n"},
          {"app/run.hpp", "#pragma once\n#include \"report/export.hpp\"\n#include <string>\n"},
          {"report/export.hpp", "#pragma once\n#include \"common/text/ascii.hpp\"\n"},
          {"history/steam.hpp", "#pragma once\n#include \"net/client.hpp\"\n"},
          {"net/client.hpp", "#pragma once\n#include \"common/text/ascii.hpp\"\n"},
          {"net/client.cpp", "#include \"net/client.hpp\"\n#include \"url.hpp\"\n"},
          {"net/url.hpp", "#pragma once\n"},
          {"common/text/ascii.hpp", "#pragma once\n#include \"platform/platform.hpp\"\n"},
          {"common/text/ascii.cpp", "#include \"common/text/ascii.hpp\"\n"},
          {"platform/platform.hpp", "#pragma once\n#include \"platform/platform.cpp\"\n"},
          {"platform/platform.cpp", "#include \"platform/platform.hpp\"\n"}},
         ""},
        {"upward, also when written with angle brackets",
         {{"common/ascii.cpp", "// text\n\n#include \"sessions/url.hpp\"\n"},
          {"sessions/url.hpp", "#pragma once\n"},
          {"platform/files.cpp", "#include <string>\n#  include <common/ascii.hpp>\n"},
          {"common/ascii.hpp", "#pragma once\n"}},
         "src/common/ascii.cpp:3: common includes sessions/url.hpp, which lies above it\n"
         "src/platform/files.cpp:2: platform includes common/ascii.hpp, which lies above it\n" +
             summary(2)},
        {"a stage or shared module that includes one beside it, either way round",
         {{"history/steam.hpp", "#pragma once\n#include \"sessions/client.hpp\"\n"},
          {"sessions/client.hpp", "#pragma once\n"},
          {"report/export.cpp", "#include \"history/steam.hpp\"\n"},
          {"store/sales.cpp", "#include \"net/url.hpp\"\n"},
          {"net/url.hpp", "#pragma once\n#include \"common/json/reading.hpp\"\n"},
          {"common/json/reading.hpp", "#pragma once\n#include \"common/text/ascii.hpp\"\n"},
          {"common/text/ascii.hpp", "#pragma once\n"}},
         "src/history/steam.hpp:2: history includes sessions/client.hpp, of a stage beside it\n"
         "src/report/export.cpp:1: report includes history/steam.hpp, of a stage beside it\n"
         "src/store/sales.cpp:1: store includes net/url.hpp, of a module beside it\n" +
             summary(3)},
        {"a cycle of files within a module, one include beside the file",
         {{"sessions/sessions.hpp", "#pragma once\n#include \"sessions/client.hpp\"\n"},
          {"sessions/client.hpp", "#pragma once\n"},
          {"sessions/client.cpp", "#include \"client.hpp\"\n#include \"proxy.hpp\"\n"},
          {"sessions/proxy.hpp", "#pragma once\n"},
          {"sessions/proxy.cpp", "#include \"sessions/sessions.hpp\"\n"}},
         "src/sessions/sessions.hpp:2: closes a cycle: sessions/client -> sessions/proxy -> "
         "sessions/sessions -> sessions/client\n" +
             summary(1)},
        {"a folder outside the order",
         {{"tools/helper.cpp", "#include \"app/run.hpp\"\n"}, {"app/run.hpp", "#pragma once\n"}},
         "src/tools/helper.cpp: module 'tools' has no place in the order\n" + summary(1)},
    };
    for (const Case& c : cases) {
        const ChildResult result = checkTree(c.files);
        EXPECT_EQ(result.out, c.out) << c.what;
        EXPECT_EQ(result.exitCode, c.out.empty() ? 0 : 1) << c.what << "\n" << result.err;
    }
}

} // namespace

} // namespace skinledger
