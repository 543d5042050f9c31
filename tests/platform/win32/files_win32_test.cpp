// Files on Windows: UTF-16 paths with Chinese names, listing, shared appending, replacing, reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

std::string readAll(const std::string& path) {
    platform::ReadResult read = platform::readWholeFile(path);
    EXPECT_TRUE(read.ok) << read.error;
    return read.bytes;
}

void append(platform::FileHandle file, const std::string& text) {
    EXPECT_EQ(platform::writeAll(file, text), "");
}

TEST(FilesWin32, ChineseNamesRoundTripThroughEveryCall) {
    WindowsTempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string workbook = dir.file("买家昵称_2023-02-22 12-34-56.xlsx");
    std::string temporary = dir.file("买家昵称.tmp");

    EXPECT_EQ(platform::pathKind(workbook), platform::PathKind::missing);
    platform::OpenResult created = platform::createNewFile(temporary);
    ASSERT_TRUE(platform::isOpen(created.file)) << created.error;
    append(created.file, "第一版");
    EXPECT_EQ(platform::closeFile(created.file), "");
    EXPECT_EQ(platform::replaceFile(temporary, workbook), "");

    EXPECT_EQ(platform::pathKind(temporary), platform::PathKind::missing);
    EXPECT_EQ(platform::pathKind(workbook), platform::PathKind::file);
    EXPECT_EQ(platform::pathKind(dir.path), platform::PathKind::directory);
    EXPECT_EQ(readAll(workbook), "第一版");
    EXPECT_EQ(platform::lastPathElement(workbook), "买家昵称_2023-02-22 12-34-56.xlsx");

    platform::removeFile(workbook);
    EXPECT_EQ(platform::pathKind(workbook), platform::PathKind::missing);
}

TEST(FilesWin32, ListsTheFilesOfADirectoryWithTheirChineseNames) {
    WindowsTempDir dir;
    ASSERT_FALSE(dir.path.empty());
    for (const char* name : {"config.txt.txt", "使用说明.txt"}) {
        platform::OpenResult created = platform::createNewFile(dir.file(name));
        ASSERT_TRUE(platform::isOpen(created.file)) << created.error;
        EXPECT_EQ(platform::closeFile(created.file), "");
    }
    ASSERT_TRUE(
        CreateDirectoryW(platform::win32::widen(dir.file("cookies_buff.txt")).c_str(), nullptr));
    std::vector<std::string> names = platform::fileNamesIn(dir.path);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"config.txt.txt", "使用说明.txt"}));
    EXPECT_TRUE(platform::fileNamesIn(dir.file("missing")).empty());
}

TEST(FilesWin32, ReplaceOverwritesAnExistingTarget) {
    WindowsTempDir dir;
    std::string target = dir.file("报表.xlsx");
    std::string newer = dir.file("报表.tmp");
    for (const auto& [path, text] : {std::pair{target, "old"}, std::pair{newer, "new"}}) {
        platform::OpenResult file = platform::createNewFile(path);
        ASSERT_TRUE(platform::isOpen(file.file)) << file.error;
        append(file.file, text);
        platform::closeFile(file.file);
    }
    EXPECT_EQ(platform::replaceFile(newer, target), "");
    EXPECT_EQ(readAll(target), "new");
}

TEST(FilesWin32, CreateNewFileRefusesAnExistingFile) {
    WindowsTempDir dir;
    std::string path = dir.file("已存在.tmp");
    platform::OpenResult first = platform::createNewFile(path);
    ASSERT_TRUE(platform::isOpen(first.file));
    platform::closeFile(first.file);

    platform::OpenResult second = platform::createNewFile(path);
    EXPECT_FALSE(platform::isOpen(second.file));
    EXPECT_FALSE(second.error.empty());
    EXPECT_EQ(second.error.find('\n'), std::string::npos) << "trailing line break kept";
}

TEST(FilesWin32, TwoAppendingHandlesShareTheFileAndNeverOverwrite) {
    WindowsTempDir dir;
    std::string path = dir.file("skinledger.exe.log");
    platform::OpenResult first = platform::openAppendShared(path);
    platform::OpenResult second = platform::openAppendShared(path);
    ASSERT_TRUE(platform::isOpen(first.file)) << first.error;
    ASSERT_TRUE(platform::isOpen(second.file)) << second.error;

    append(first.file, "a1\n");
    append(second.file, "b1\n");
    append(first.file, "a2\n");
    // Readers are let in while both writers hold the file.
    EXPECT_EQ(readAll(path), "a1\nb1\na2\n");
    platform::closeFile(first.file);
    platform::closeFile(second.file);

    // A later run appends to what the earlier one left.
    platform::OpenResult later = platform::openAppendShared(path);
    ASSERT_TRUE(platform::isOpen(later.file));
    append(later.file, "c1\n");
    platform::closeFile(later.file);
    EXPECT_EQ(readAll(path), "a1\nb1\na2\nc1\n");
}

// The end of runLog is read while the run holds it open for appending.
TEST(FilesWin32, ReadsTheEndOfAFileHeldForAppending) {
    WindowsTempDir dir;
    std::string path = dir.file("运行.exe.log");
    platform::OpenResult log = platform::openAppendShared(path);
    ASSERT_TRUE(platform::isOpen(log.file)) << log.error;
    platform::ReadResult empty = platform::readFileEnd(path, 1);
    EXPECT_TRUE(empty.ok) << empty.error;
    EXPECT_EQ(empty.bytes, "");
    append(log.file, "{\"level\":\"info\"}\n{\"lev");
    platform::ReadResult end = platform::readFileEnd(path, 4);
    EXPECT_TRUE(end.ok) << end.error;
    EXPECT_EQ(end.bytes, "\"lev");
    EXPECT_EQ(platform::readFileEnd(path, 100).bytes, "{\"level\":\"info\"}\n{\"lev");
    platform::closeFile(log.file);
    EXPECT_FALSE(platform::readFileEnd(dir.file("不存在.log"), 1).ok);
}

TEST(FilesWin32, FlushesAFileBeingWritten) {
    WindowsTempDir dir;
    std::string path = dir.file("报表.tmp");
    platform::OpenResult created = platform::createNewFile(path);
    ASSERT_TRUE(platform::isOpen(created.file)) << created.error;
    append(created.file, "bytes");
    EXPECT_EQ(platform::flushFile(created.file), "");
    platform::closeFile(created.file);
    EXPECT_EQ(readAll(path), "bytes");
}

TEST(FilesWin32, AppendingOpenFailsWithTheSystemsReason) {
    WindowsTempDir dir;
    platform::OpenResult opened = platform::openAppendShared(dir.file("没有这个目录\\crash.log"));
    EXPECT_FALSE(platform::isOpen(opened.file));
    EXPECT_FALSE(opened.error.empty());

    platform::ReadResult read = platform::readWholeFile(dir.file("不存在.txt"));
    EXPECT_FALSE(read.ok);
    EXPECT_FALSE(read.error.empty());
}

} // namespace

} // namespace skinledger
