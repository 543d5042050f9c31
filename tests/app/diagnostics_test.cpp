// The log directory rule, runLog's name and what happens to a line runLog does not take.
#include "app/diagnostics.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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

    runLogWriter("/dev/full", full, former)("{\"level\":\"info\"}\n");
    ::close(pipeEnds[1]);
    char buffer[512];
    ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    ::close(pipeEnds[0]);
    (void)platform::closeFile(full);

    ASSERT_GT(got, 0);
    std::string notice(buffer, static_cast<std::size_t>(got));
    EXPECT_EQ(notice, "skinledger: an event was lost, runLog: No space left on device\n");
}

// The file size limit stands in for a disk that fills up: a write that would pass it is cut at
// the limit, and the next one fails without a byte. Lowered for the test, back afterwards.
struct FullDiskAt {
    rlimit before{};
    void (*formerHandler)(int) = nullptr;
    explicit FullDiskAt(rlim_t size) {
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Passing the limit raises SIGXFSZ, which would end the process.
        formerHandler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{size, before.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDiskAt() {
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, formerHandler);
    }
};

// A write cut short by a full disk leaves half a line; once there is room again, the next event
// starts with the line feed that ends it, and an event that got no byte out leaves no empty line.
TEST(Diagnostics, AnEventAfterAWriteCutShortStartsOnALineOfItsOwn) {
    const std::string kept = "{\"level\":\"info\",\"message\":\"steam api\"}\n";
    const std::string lost = "{\"level\":\"info\",\"message\":\"purchase\"}\n";
    const std::string next = "{\"level\":\"error\",\"message\":\"empty buff item\"}\n";
    struct Case {
        const char* what;
        std::vector<std::size_t> room; // bytes the disk takes of each lost event, in turn
        std::string after;             // runLog after the events lost and then the next one
    };
    const Case cases[] = {
        {"cut part way", {10}, kept + lost.substr(0, 10) + "\n" + next},
        {"refused whole", {0}, kept + next},
        {"cut, then refused", {10, 0}, kept + lost.substr(0, 10) + "\n" + next},
        {"cut twice", {10, 5}, kept + lost.substr(0, 10) + "\n" + lost.substr(0, 4) + "\n" + next},
        {"cut after the line feed that ends the cut",
         {10, 1},
         kept + lost.substr(0, 10) + "\n" + next},
    };
    const OrError<platform::FileHandle> discard = platform::openAppendShared("/dev/null");
    ASSERT_EQ(errorText(discard), "");
    const platform::Redirection former{std::get<platform::FileHandle>(discard).native, -1};
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("skinledger.log");
        writeTextFile(path, kept);
        const OrError<platform::FileHandle> opened = platform::openAppendShared(path);
        ASSERT_EQ(errorText(opened), "") << c.what;
        const platform::FileHandle file = std::get<platform::FileHandle>(opened);
        const EventSink write = runLogWriter(path, file, former);
        for (std::size_t room : c.room) {
            const FullDiskAt full(std::filesystem::file_size(path) + room);
            write(lost);
        }
        write(next);
        (void)platform::closeFile(file);
        EXPECT_EQ(readTextFile(path), c.after) << c.what;
    }
    (void)platform::closeFile(std::get<platform::FileHandle>(discard));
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
