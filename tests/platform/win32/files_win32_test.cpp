// Files on Windows: UTF-16 paths with Chinese names, listing, shared appending, replacing, reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.hpp"
#include "platform/win32/native_handle.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/error_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

std::string readAll(const std::string& path) {
    const OrError<std::string> read = platform::readWholeFile(path);
    EXPECT_EQ(errorText(read), "");
    const std::string* bytes = std::get_if<std::string>(&read);
    return bytes != nullptr ? *bytes : std::string();
}

void append(platform::FileHandle file, const std::string& text) {
    EXPECT_EQ(errorText(platform::writeAll(file, text)), "");
}

// The handle of a file that must open; an invalid one, after a failed expectation, if not.
platform::FileHandle opened(const OrError<platform::FileHandle>& result) {
    EXPECT_EQ(errorText(result), "");
    const platform::FileHandle* file = std::get_if<platform::FileHandle>(&result);
    return file != nullptr ? *file : platform::FileHandle{};
}

TEST(FilesWin32, ChineseNamesRoundTripThroughEveryCall) {
    WindowsTempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::string workbook = dir.file("买家昵称_2023-02-22 12-34-56.xlsx");
    std::string temporary = dir.file("买家昵称.tmp");

    EXPECT_EQ(platform::pathKind(workbook), platform::PathKind::missing);
    const platform::FileHandle created = opened(platform::createNewFile(temporary));
    ASSERT_TRUE(platform::isOpen(created));
    append(created, "第一版");
    EXPECT_EQ(errorText(platform::closeFile(created)), "");
    EXPECT_EQ(errorText(platform::replaceFile(temporary, workbook)), "");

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
        const platform::FileHandle created = opened(platform::createNewFile(dir.file(name)));
        ASSERT_TRUE(platform::isOpen(created));
        EXPECT_EQ(errorText(platform::closeFile(created)), "");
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
        const platform::FileHandle file = opened(platform::createNewFile(path));
        ASSERT_TRUE(platform::isOpen(file));
        append(file, text);
        (void)platform::closeFile(file);
    }
    EXPECT_EQ(errorText(platform::replaceFile(newer, target)), "");
    EXPECT_EQ(readAll(target), "new");
}

TEST(FilesWin32, CreateNewFileRefusesAnExistingFile) {
    WindowsTempDir dir;
    std::string path = dir.file("已存在.tmp");
    const platform::FileHandle first = opened(platform::createNewFile(path));
    ASSERT_TRUE(platform::isOpen(first));
    (void)platform::closeFile(first);

    const std::string second = errorText(platform::createNewFile(path));
    EXPECT_TRUE(second.starts_with("open " + path + ": ")) << second;
    EXPECT_GT(second.size(), ("open " + path + ": ").size());
    EXPECT_EQ(second.find('\n'), std::string::npos) << "trailing line break kept";
}

TEST(FilesWin32, TwoAppendingHandlesShareTheFileAndNeverOverwrite) {
    WindowsTempDir dir;
    std::string path = dir.file("skinledger.exe.log");
    const platform::FileHandle first = opened(platform::openAppendShared(path));
    const platform::FileHandle second = opened(platform::openAppendShared(path));
    ASSERT_TRUE(platform::isOpen(first));
    ASSERT_TRUE(platform::isOpen(second));

    append(first, "a1\n");
    append(second, "b1\n");
    append(first, "a2\n");
    // Readers are let in while both writers hold the file.
    EXPECT_EQ(readAll(path), "a1\nb1\na2\n");
    (void)platform::closeFile(first);
    (void)platform::closeFile(second);

    // A later run appends to what the earlier one left.
    const platform::FileHandle later = opened(platform::openAppendShared(path));
    ASSERT_TRUE(platform::isOpen(later));
    append(later, "c1\n");
    (void)platform::closeFile(later);
    EXPECT_EQ(readAll(path), "a1\nb1\na2\nc1\n");
}

// The end of runLog is read while the run holds it open for appending.
TEST(FilesWin32, ReadsTheEndOfAFileHeldForAppending) {
    WindowsTempDir dir;
    std::string path = dir.file("运行.exe.log");
    const platform::FileHandle log = opened(platform::openAppendShared(path));
    ASSERT_TRUE(platform::isOpen(log));
    const auto endOf = [&path](std::size_t count) {
        const OrError<std::string> read = platform::readFileEnd(path, count);
        EXPECT_EQ(errorText(read), "") << count;
        const std::string* bytes = std::get_if<std::string>(&read);
        return bytes != nullptr ? *bytes : std::string();
    };
    EXPECT_EQ(endOf(1), "");
    append(log, "{\"level\":\"info\"}\n{\"lev");
    EXPECT_EQ(endOf(4), "\"lev");
    EXPECT_EQ(endOf(100), "{\"level\":\"info\"}\n{\"lev");
    (void)platform::closeFile(log);
    const std::string missing = dir.file("不存在.log");
    EXPECT_TRUE(errorText(platform::readFileEnd(missing, 1)).starts_with("open " + missing + ": "));
}

TEST(FilesWin32, FlushesAFileBeingWritten) {
    WindowsTempDir dir;
    std::string path = dir.file("报表.tmp");
    const platform::FileHandle created = opened(platform::createNewFile(path));
    ASSERT_TRUE(platform::isOpen(created));
    append(created, "bytes");
    EXPECT_EQ(errorText(platform::flushFile(created)), "");
    (void)platform::closeFile(created);
    EXPECT_EQ(readAll(path), "bytes");
}

TEST(FilesWin32, TellsWhenAFileWasLastWritten) {
    WindowsTempDir dir;
    const std::string path = dir.file("报表 2023-01-01 10-00-00.xlsx.tmp");
    const platform::FileHandle file = opened(platform::createNewFile(path));
    ASSERT_TRUE(platform::isOpen(file));
    // 2023-01-01T00:00:00Z in 100-nanosecond ticks since 1601.
    const ULONGLONG ticks = (1672531200ull + 11644473600ull) * 10000000ull;
    const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    ASSERT_TRUE(SetFileTime(platform::win32::nativeHandle(file), nullptr, nullptr, &written));
    (void)platform::closeFile(file);
    EXPECT_EQ(platform::lastWrittenAt(path), std::optional<std::int64_t>(1672531200));
    EXPECT_EQ(platform::lastWrittenAt(dir.file("不存在.tmp")), std::nullopt);
}

TEST(FilesWin32, AppendingOpenFailsWithTheSystemsReason) {
    WindowsTempDir dir;
    struct Case {
        std::string path;
        std::string error;
    };
    const std::string log = dir.file("没有这个目录\\crash.log");
    const std::string text = dir.file("不存在.txt");
    const Case cases[] = {
        {log, errorText(platform::openAppendShared(log))},
        {text, errorText(platform::readWholeFile(text))},
    };
    // The step and the path, then the system's own words.
    for (const Case& c : cases) {
        EXPECT_TRUE(c.error.starts_with("open " + c.path + ": ")) << c.error;
        EXPECT_GT(c.error.size(), ("open " + c.path + ": ").size()) << c.error;
    }
}

} // namespace

} // namespace skinledger
