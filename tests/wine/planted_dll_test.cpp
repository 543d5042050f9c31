// DLLs planted beside the Windows programs under the names of system DLLs, with Wine told to prefer
// them to its own: code that loads them by name, unless the search is limited to System32, takes
// every one; the shipped program, which limits it before anything loads a DLL, takes none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "wine/planted_dlls.hpp"
#include "wine/wine.hpp"

namespace skinledger {

namespace {

TEST(PlantedDlls, LoadedByNameEachIsTakenUnlessTheSearchIsLimited) {
    struct Case {
        const char* search;
        std::vector<std::string> taken;
    };
    const Case cases[] = {{"unlimited", plantedNames}, {"limited", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const PlantedFolder planted;
        const std::string exe = copyInto(plantedProbe(), planted.folder.path, "probe.exe");
        ChildOptions options{.args = {c.search}};
        for (const std::string& name : plantedNames)
            options.args.push_back(name + ".dll");
        planted.preferPlanted(options);
        const ChildResult child = runUnderWine(exe, options);
        EXPECT_EQ(child.exitCode, 0) << child.err;
        std::vector<std::string> expected = c.taken;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(planted.loaded(), expected);
    }
}

// Started as a user starts it, through start-up, the settings and the rate's stop: its imports
// are resolved, its libraries set up.
TEST(PlantedDlls, TheShippedProgramTakesNoneOfThem) {
    const PlantedFolder planted;
    const std::string exe = copyInto(windowsProgram(), planted.folder.path, "skinledger.exe");
    const TempDir working;
    writeTextFile(working.file("config.txt"), "exchangeRate: 0\n");
    ChildOptions options{
        .unsetEnv = {"UNDO_PANICLOG"}, .workingDirectory = working.path, .input = "\n"};
    planted.preferPlanted(options);
    const ChildResult child = runUnderWine(exe, options);
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_NE(child.out.find("请按任意键退出"), std::string::npos) << child.out;
    EXPECT_EQ(planted.loaded(), std::vector<std::string>{});
}

} // namespace

} // namespace skinledger
