// The log directory rule, runLog's name and what happens to a line runLog does not take.
#include "app/diagnostics.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include "support/error_text.hpp"
#include "support/isolated_run.hpp"

namespace skinledger {

namespace {

TEST(Diagnostics, LogDirectoryIsTheExecutablesUnlessInsideTheTemporaryDirectory) {
    struct Case {
        const char* executable;
        const char* temporary;
        const char* chosen;
    };
    const Case cases[] = {
        {"/opt/skinledger", "/tmp", "/opt/skinledger"},
        {"/tmp/archive-1/skinledger", "/tmp", "/fallback"},
        {"/tmp", "/tmp", "/fallback"},
        // A plain substring test, anywhere in the path and with letter case.
        {"/home/u/tmpfiles", "/tmp", "/fallback"},
        {"/home/u/x/tmp/y", "/tmp", "/fallback"},
        {"/TMP/skinledger", "/tmp", "/TMP/skinledger"},
        // An unresolvable temporary directory is contained in every path.
        {"/opt/skinledger", "", "/fallback"},
        // An unresolvable executable directory logs to the working directory.
        {"", "/tmp", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseLogDirectory(c.executable, c.temporary, "/fallback"), c.chosen)
            << c.executable << " in " << c.temporary;
}

TEST(Diagnostics, RunLogIsNamedAfterTheFirstArgument) {
    struct Case {
        const char* argument;
        const char* name;
    };
    const Case cases[] = {
        {"/opt/skinledger/skinledger", "skinledger.log"},
        {"skinledger", "skinledger.log"},
        {"./bin/tool.exe", "tool.exe.log"},
        {"", ".log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runLogName(c.argument), c.name) << c.argument;
}

TEST(Diagnostics, DirectoriesComeFromTheExecutableAndTheBuild) {
    EXPECT_EQ(getCurrentAbPathByExecutable(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(getCurrentAbPathByCaller(), SKINLEDGER_FALLBACK_LOG_DIR);
}

// The notice goes to the former standard error, here a pipe; the caller goes on.
TEST(Diagnostics, ALostLineIsNoticedOnTheFormerStandardError) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const OrError<platform::FileHandle> opened = platform::openAppendShared("/dev/full");
    ASSERT_EQ(errorText(opened), "");
    const platform::FileHandle full = std::get<platform::FileHandle>(opened);
    platform::Redirection former{pipeEnds[1], -1};

    runLogWriter(full, former)("{\"level\":\"info\"}\n");
    ::close(pipeEnds[1]);
    char buffer[512];
    ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    ::close(pipeEnds[0]);
    (void)platform::closeFile(full);

    ASSERT_GT(got, 0);
    std::string notice(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(notice, "skinledger: an event was lost, runLog: No space left on device\n");
}

// A run that stopped on a full disk may have left half a line: the next run's first event starts
// on a line of its own.
TEST(Diagnostics, ALineCutShortIsEndedBeforeTheFirstEvent) {
    struct Case {
        std::optional<std::string> earlier; // runLog before the run; nothing: no file
        std::string kept;                   // what stands before this run's event afterwards
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"{\"level\":\"info\",\"message\":\"steam api\"}\n",
         "{\"level\":\"info\",\"message\":\"steam api\"}\n"},
        {"{\"level\":\"info\",\"pageNum\":1,\"tota", "{\"level\":\"info\",\"pageNum\":1,\"tota\n"},
        {"\n\n", "\n\n"},
    };
    for (const Case& c : cases) {
        IsolatedRun isolated(SKINLEDGER_EXE); // no settings file: one event, then status 1
        if (c.earlier)
            writeTextFile(isolated.runLog, *c.earlier);
        ASSERT_EQ(isolated.run().exitCode, 1);
        const std::string log = readTextFile(isolated.runLog);
        ASSERT_TRUE(log.starts_with(c.kept)) << log;
        const std::string event = log.substr(c.kept.size());
        EXPECT_TRUE(event.starts_with("{\"level\":\"error\",\"error\":\"Config File ")) << log;
        EXPECT_TRUE(event.ends_with("\"message\":\"read config.txt error\"}\n")) << log;
        EXPECT_EQ(std::count(event.begin(), event.end(), '\n'), 1) << log;
    }
}

} // namespace

} // namespace skinledger
