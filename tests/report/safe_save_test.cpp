// Saving through a temporary file: failures leave neither a truncated file nor a lost earlier one.
#include "report/safe_save.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "support/child_process.hpp"
#include "support/error_text.hpp"

namespace skinledger {

namespace {

std::vector<ByteBuffer> piecesOf(std::initializer_list<std::string_view> texts) {
    std::vector<ByteBuffer> pieces;
    for (std::string_view text : texts)
        pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeSave, WritesPiecesInOrderAndReplacesAnEarlierFile) {
    TempDir dir;
    std::string path = dir.file("book.xlsx");
    writeTextFile(path, "earlier run");
    EXPECT_FALSE(saveReplacing(path, piecesOf({"first ", "", "second"})));
    EXPECT_EQ(readTextFile(path), "first second");
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"book.xlsx"});
}

TEST(SafeSave, SkipsALeftoverTemporaryFile) {
    TempDir dir;
    writeTextFile(dir.file("book.xlsx.tmp"), "left by a crash");
    EXPECT_FALSE(saveReplacing(dir.file("book.xlsx"), piecesOf({"new"})));
    EXPECT_EQ(readTextFile(dir.file("book.xlsx")), "new");
    EXPECT_EQ(readTextFile(dir.file("book.xlsx.tmp")), "left by a crash");
}

// The failure names the file by its own name, never the temporary one: a target that cannot be
// replaced is, to the user, one that cannot be opened for writing.
TEST(SafeSave, ReportsWhereAndWhyItFailed) {
    struct Case {
        const char* what;
        std::string path; // relative to the temporary directory
        const char* error;
    };
    const Case cases[] = {
        {"missing directory", "missing/book.xlsx", "open book.xlsx: No such file or directory"},
        {"a regular file as directory", "file/book.xlsx", "open book.xlsx: Not a directory"},
        {"a directory in the way", "folder", "open folder: Is a directory"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeTextFile(dir.file("file"), "a file");
        std::filesystem::create_directories(dir.file("folder/inside"));
        EXPECT_EQ(errorText(saveReplacing(dir.file(c.path), piecesOf({"bytes"}))), c.error)
            << c.what;
        EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"file", "folder"})) << c.what;
        EXPECT_EQ(readTextFile(dir.file("file")), "a file");
    }
}

// The flush comes after the last byte is written and before the file takes the target's name.
TEST(SafeSave, FlushesTheWholeFileBeforeItReplacesTheTarget) {
    TempDir dir;
    std::string path = dir.file("book.xlsx");
    writeTextFile(path, "earlier run");
    std::vector<std::pair<std::string, std::string>> seenAtFlush; // temporary file, target
    auto flush = [&](platform::FileHandle file) {
        seenAtFlush.emplace_back(readTextFile(path + ".tmp"), readTextFile(path));
        return platform::flushFile(file);
    };
    EXPECT_FALSE(saveReplacing(path, piecesOf({"first ", "second"}), flush));
    EXPECT_EQ(seenAtFlush,
              (std::vector<std::pair<std::string, std::string>>{{"first second", "earlier run"}}));
    EXPECT_EQ(readTextFile(path), "first second");
}

// The bytes may never reach the disk: the save failed, like a write that fails.
TEST(SafeSave, AFailedFlushIsAFailedWriteAndKeepsTheEarlierFile) {
    TempDir dir;
    std::string path = dir.file("book.xlsx");
    writeTextFile(path, "earlier run");
    auto failingFlush = [](platform::FileHandle) {
        return MaybeError(Error{.reason = "Input/output error"});
    };
    EXPECT_EQ(errorText(saveReplacing(path, piecesOf({"new"}), failingFlush)),
              "write book.xlsx: Input/output error");
    EXPECT_EQ(readTextFile(path), "earlier run");
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"book.xlsx"});
}

// Files made `age` ago: the temporary files runs left, and those of others.
void writeAged(const std::string& path, std::chrono::minutes age) {
    writeTextFile(path, "left");
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

// Only a temporary file of the save's own naming, for a target the caller owns, and left long
// enough ago that no save can still be writing it, is removed.
TEST(SafeSave, RemovesOnlyItsOwnTemporaryFilesThatNoSaveStillWrites) {
    using std::chrono::minutes;
    struct Case {
        const char* name;
        minutes age;
        bool removed;
    };
    const Case cases[] = {
        {"book.xlsx.tmp", minutes(61), true},
        {"book.xlsx.1.tmp", minutes(24 * 60), true},
        {"book.xlsx.99.tmp", minutes(61), true},
        {"其他 2023-01-01 10-00-00.xlsx.tmp", minutes(61), true},
        // A copy of the program may be saving right now.
        {"late.xlsx.tmp", minutes(59), false},
        {"now.xlsx.tmp", minutes(0), false},
        // No name the save gives, or a target that is not the caller's.
        {"book.xlsx.100.tmp", minutes(61), false},
        {"book.xlsx.07.tmp", minutes(61), false},
        {"book.xlsx.tmp.bak", minutes(61), false},
        {"book.xlsx..tmp", minutes(61), false},
        {"book.docx.tmp", minutes(61), false},
        {"book.tmp", minutes(61), false},
        {"~$book.xlsx", minutes(61), false},
        {"book.xlsx", minutes(61), false},
    };
    TempDir dir;
    for (const Case& c : cases)
        writeAged(dir.file(c.name), c.age);
    std::filesystem::create_directory(dir.file("folder.xlsx.tmp"));
    std::filesystem::last_write_time(dir.file("folder.xlsx.tmp"),
                                     std::filesystem::file_time_type::clock::now() - minutes(61));

    removeStaleTemporaries(dir.path, [](std::string_view target) {
        return target.ends_with(".xlsx") && target.find('.') == target.size() - 5;
    });
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.xlsx.tmp")));
}

// A write that fails part way (the file size limit stands in for a full disk) in a child
// process: exit status 0 when the failure was reported as a write failure.
[[noreturn]] void saveUnderFileSizeLimit(const std::string& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool expected =
        errorText(saveReplacing(path, piecesOf({"head", std::string(10000, 'x')}))) ==
        "write book.xlsx: File too large";
    std::exit(expected ? 0 : 1);
}

TEST(SafeSave, FailedWriteKeepsTheEarlierFileAndNoTemporary) {
    TempDir dir;
    std::string path = dir.file("book.xlsx");
    writeTextFile(path, "earlier run");
    EXPECT_EXIT(saveUnderFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(readTextFile(path), "earlier run");
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"book.xlsx"});
}

} // namespace

} // namespace skinledger
