// Paths on Windows: the executable, resolved directories, joining and splitting with either
// separator.
#include <algorithm>
#include <cwctype>

#include <gtest/gtest.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

using platform::win32::narrow;
using platform::win32::widen;

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string directoryOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/"));
}

TEST(PathsWin32, ExecutablePathNamesThisProgram) {
    std::string path = platform::executablePath();
    ASSERT_GT(path.size(), 4u);
    EXPECT_EQ(lowerCase(path.substr(path.size() - 4)), ".exe");
    EXPECT_EQ(path[1], ':') << path;
    EXPECT_EQ(platform::pathKind(path), platform::PathKind::file);
}

TEST(PathsWin32, ResolvedDirectoryIsInTheFileSystemsOwnForm) {
    WindowsTempDir dir;
    std::string actual = platform::resolveDirectory(dir.path);
    ASSERT_FALSE(actual.empty());
    EXPECT_EQ(actual.rfind("\\\\?\\", 0), std::string::npos) << "verbatim prefix kept: " << actual;
    EXPECT_EQ(platform::lastPathElement(actual), platform::lastPathElement(dir.path));

    std::string subdirectory = dir.file("Mixed大小写Case");
    ASSERT_TRUE(CreateDirectoryW(widen(subdirectory).c_str(), nullptr));
    EXPECT_EQ(platform::resolveDirectory(dir.file("mixed大小写case")),
              actual + "\\Mixed大小写Case");
    EXPECT_EQ(platform::resolveDirectory(dir.file("MIXED大小写CASE\\")),
              actual + "\\Mixed大小写Case");
}

TEST(PathsWin32, ShortNamesResolveToLongNames) {
    WindowsTempDir dir;
    std::string longName = dir.file("a rather long directory name");
    ASSERT_TRUE(CreateDirectoryW(widen(longName).c_str(), nullptr));
    wchar_t shortPath[MAX_PATH];
    DWORD length = GetShortPathNameW(widen(longName).c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || narrow(shortPath) == longName)
        GTEST_SKIP() << "no short names on this volume";
    EXPECT_EQ(platform::lastPathElement(platform::resolveDirectory(narrow(shortPath))),
              "a rather long directory name");
}

TEST(PathsWin32, UnresolvableDirectoryGivesEmptyText) {
    WindowsTempDir dir;
    EXPECT_EQ(platform::resolveDirectory(dir.file("不存在")), "");
}

TEST(PathsWin32, TemporaryAndWorkingDirectoriesExist) {
    std::string temporary = platform::temporaryDirectory();
    ASSERT_FALSE(temporary.empty());
    EXPECT_EQ(platform::pathKind(temporary), platform::PathKind::directory);
    EXPECT_NE(platform::resolveDirectory(temporary), "");
    EXPECT_EQ(platform::pathKind(platform::currentDirectory()), platform::PathKind::directory);
}

int printWorkingDirectory(const std::vector<std::string>&) {
    platform::writeStdout(platform::currentDirectory());
    return 0;
}
ChildMode workingDirectoryMode("working-directory", printWorkingDirectory);

TEST(PathsWin32, WorkingDirectoryWithChineseNameComesBackAsUtf8) {
    WindowsTempDir dir;
    WindowsChildOptions options;
    options.workingDirectory = dir.path;
    WindowsChildResult child = runChildMode("working-directory", {}, options);
    EXPECT_EQ(child.exitCode, 0u) << child.err;
    EXPECT_EQ(lowerCase(child.out), lowerCase(dir.path));
}

TEST(PathsWin32, JoinAndLastElement) {
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    };
    const Case cases[] = {
        {"", "skinledger.exe.log", "skinledger.exe.log"},
        {"C:\\工具", "skinledger.exe.log", "C:\\工具\\skinledger.exe.log"},
        {"C:\\", "crash.log", "C:\\crash.log"},
        {"C:/tools/", "crash.log", "C:/tools/crash.log"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::joinPath(c.directory, c.name), c.joined) << c.directory;

    struct Element {
        const char* path;
        const char* last;
    };
    const Element elements[] = {
        {"C:\\Users\\买家\\Desktop\\tool.exe", "tool.exe"},
        {"D:/downloads/tool.exe", "tool.exe"},
        {"C:\\mixed/slashes\\tool", "tool"},
        {"tool", "tool"},
        {"C:\\dir\\", ""},
    };
    for (const Element& e : elements)
        EXPECT_EQ(platform::lastPathElement(e.path), e.last) << e.path;
}

TEST(PathsWin32, ExecutableDirectoryResolvesToItself) {
    std::string directory = directoryOf(platform::executablePath());
    std::string resolved = platform::resolveDirectory(directory);
    EXPECT_EQ(lowerCase(resolved), lowerCase(directory));
}

} // namespace

namespace {

// What the log directory rule compares: the executable's resolved directory and the resolved
// temporary directory, one a line.
int printLogDirectoryInputs(const std::vector<std::string>&) {
    std::string executable = platform::executablePath();
    platform::writeStdout(platform::resolveDirectory(directoryOf(executable)) + "\n" +
                          platform::resolveDirectory(platform::temporaryDirectory()) + "\n");
    return 0;
}
ChildMode logDirectoryInputsMode("log-directory-inputs", printLogDirectoryInputs);

struct LogDirectoryInputs {
    std::string executableDirectory;
    std::string temporaryDirectory;
};

// Runs a copy of this executable, named as the shipped program is, from the directory.
LogDirectoryInputs inputsFromCopyIn(const std::string& directory) {
    WindowsChildOptions options;
    options.program = copyOfThisExecutable(directory, "skinledger.exe");
    EXPECT_FALSE(options.program.empty());
    WindowsChildResult child = runChildMode("log-directory-inputs", {}, options);
    EXPECT_EQ(child.exitCode, 0u) << child.err;
    std::size_t lineEnd = child.out.find('\n');
    return {child.out.substr(0, lineEnd),
            child.out.substr(lineEnd + 1, child.out.size() - lineEnd - 2)};
}

TEST(PathsWin32, ExecutableInsideTheTemporaryDirectoryContainsItsText) {
    WindowsTempDir dir;
    LogDirectoryInputs inputs = inputsFromCopyIn(dir.path);
    ASSERT_FALSE(inputs.temporaryDirectory.empty());
    EXPECT_EQ(inputs.executableDirectory, platform::resolveDirectory(dir.path));
    EXPECT_NE(inputs.executableDirectory.find(inputs.temporaryDirectory), std::string::npos)
        << inputs.executableDirectory << " / " << inputs.temporaryDirectory;
}

TEST(PathsWin32, ExecutableOutsideTheTemporaryDirectoryDoesNotContainIt) {
    WindowsTempDir dir("C:\\");
    ASSERT_FALSE(dir.path.empty());
    LogDirectoryInputs inputs = inputsFromCopyIn(dir.path);
    EXPECT_EQ(lowerCase(inputs.executableDirectory), lowerCase(dir.path));
    ASSERT_FALSE(inputs.temporaryDirectory.empty());
    EXPECT_EQ(inputs.executableDirectory.find(inputs.temporaryDirectory), std::string::npos);
}

} // namespace

} // namespace skinledger
