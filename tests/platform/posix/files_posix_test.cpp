// Files on POSIX: listing a directory, flushing a file being written, and reading the end of one
// held for appending.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "platform/platform.hpp"
#include "support/child_process.hpp"

namespace skinledger {

namespace {

// Drives the platform file functions on real files in a TempDir made afresh for each test.
// writeAll and flushFile return an error text that is empty on success, while opening and reading
// return a result that carries its error text.
TEST(FilesPosix, ReadsTheEndOfAFileHeldForAppending) {
    TempDir dir;
    const std::string path = dir.file("skinledger.log");
    platform::OpenResult log = platform::openAppendShared(path);
    ASSERT_TRUE(platform::isOpen(log.file)) << log.error;
    ASSERT_EQ(platform::writeAll(log.file, "{\"level\":\"info\"}\n{\"lev"), "");
    struct Case {
        std::size_t count;
        std::string bytes;
    };
    // A count of 4 begins mid-line; 100 exceeds the 22 bytes written and gives the whole file, not
    // an error.
    const Case cases[] = {{0, ""}, {1, "v"}, {4, "\"lev"}, {100, "{\"level\":\"info\"}\n{\"lev"}};
    for (const Case& c : cases) {
        // Read by path while the appending handle is still open, so closeFile must stay after the
        // loop.
        const platform::ReadResult end = platform::readFileEnd(path, c.count);
        EXPECT_TRUE(end.ok) << end.error;
        EXPECT_EQ(end.bytes, c.bytes) << c.count;
    }
    platform::closeFile(log.file);
    const platform::ReadResult missing = platform::readFileEnd(dir.file("missing.log"), 1);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "No such file or directory");
}

TEST(FilesPosix, ListsTheFilesOfADirectoryButNotItsDirectories) {
    TempDir dir;
    writeTextFile(dir.file("config.txt.txt"), "");
    writeTextFile(dir.file("使用说明.txt"), "");
    // Named like a text file, so only its type can keep it off the list.
    std::filesystem::create_directory(dir.file("cookies_buff.txt"));
    std::vector<std::string> names = platform::fileNamesIn(dir.path);
    // Directory order is unspecified, hence the sort before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"config.txt.txt", "使用说明.txt"}));
    EXPECT_TRUE(platform::fileNamesIn(dir.file("missing")).empty());
}

TEST(FilesPosix, FlushesAFileBeingWrittenAndReportsWhatCannotBeFlushed) {
    TempDir dir;
    platform::OpenResult created = platform::createNewFile(dir.file("book.xlsx.tmp"));
    ASSERT_TRUE(platform::isOpen(created.file)) << created.error;
    ASSERT_EQ(platform::writeAll(created.file, "bytes"), "");
    EXPECT_EQ(platform::flushFile(created.file), "");
    platform::closeFile(created.file);

    // A pipe is a valid descriptor that cannot be synchronised: fsync fails on it with EINVAL,
    // whose message is expected below.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(platform::flushFile(platform::FileHandle{pipeEnds[1]}), "Invalid argument");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace

} // namespace skinledger
