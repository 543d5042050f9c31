// Files on POSIX: listing a directory, when a file was last written, flushing a file being
// written, and reading the end of one held for appending.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/platform.hpp"
#include "support/child_process.hpp"
#include "support/error_text.hpp"

namespace skinledger {

namespace {

TEST(FilesPosix, ReadsTheEndOfAFileHeldForAppending) {
    TempDir dir;
    const std::string path = dir.file("skinledger.log");
    const OrError<platform::FileHandle> opened = platform::openAppendShared(path);
    ASSERT_EQ(errorText(opened), "");
    const platform::FileHandle log = std::get<platform::FileHandle>(opened);
    ASSERT_EQ(errorText(platform::writeAll(log, "{\"level\":\"info\"}\n{\"lev")), "");
    struct Case {
        std::size_t count;
        std::string bytes;
    };
    const Case cases[] = {{0, ""}, {1, "v"}, {4, "\"lev"}, {100, "{\"level\":\"info\"}\n{\"lev"}};
    for (const Case& c : cases) {
        const OrError<std::string> end = platform::readFileEnd(path, c.count);
        ASSERT_EQ(errorText(end), "");
        EXPECT_EQ(std::get<std::string>(end), c.bytes) << c.count;
    }
    (void)platform::closeFile(log);
    const std::string missing = dir.file("missing.log");
    EXPECT_EQ(errorText(platform::readFileEnd(missing, 1)),
              "open " + missing + ": No such file or directory");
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

TEST(FilesPosix, TellsWhenAFileWasLastWritten) {
    TempDir dir;
    const std::string path = dir.file("book.xlsx.tmp");
    writeTextFile(path, "bytes");
    const timespec times[2] = {{1700000000, 0}, {1672531200, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(platform::lastWrittenAt(path), std::optional<std::int64_t>(1672531200));
    EXPECT_EQ(platform::lastWrittenAt(dir.file("missing")), std::nullopt);
}

TEST(FilesPosix, FlushesAFileBeingWrittenAndReportsWhatCannotBeFlushed) {
    TempDir dir;
    const OrError<platform::FileHandle> created =
        platform::createNewFile(dir.file("book.xlsx.tmp"));
    ASSERT_EQ(errorText(created), "");
    const platform::FileHandle file = std::get<platform::FileHandle>(created);
    ASSERT_EQ(errorText(platform::writeAll(file, "bytes")), "");
    EXPECT_EQ(errorText(platform::flushFile(file)), "");
    (void)platform::closeFile(file);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(errorText(platform::flushFile(platform::FileHandle{pipeEnds[1]})),
              "Invalid argument");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

} // namespace

} // namespace skinledger
