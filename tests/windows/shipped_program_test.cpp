// The shipped skinledger.exe as Windows shows it: its Properties (the version resource), and the
// Chinese it prints in a console window whose code page is GBK, as on a Chinese Windows, which must
// show as the characters written, not as UTF-8 bytes read in GBK.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"
#include "support/windows_child.hpp"

namespace skinledger {

namespace {

using platform::win32::narrow;
using platform::win32::widen;

// On the console: switch it to GBK, then start the program (args: its path, the working
// directory) on the same console and hand back its exit status.
int startOnGbkConsole(const std::vector<std::string>& args) {
    adoptConsole();
    SetConsoleOutputCP(936);
    SetConsoleCP(936);
    std::wstring program = widen(args.at(0));
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        widen(args.at(1)).c_str(), &startup, &process))
        return 100;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(code);
}
ChildMode gbkConsoleChild("gbk-console", startOnGbkConsole);

// SKINLEDGER_SHIPPED_EXE: the Windows path of the shipped program (scripts/test-windows sets it).
std::string shippedProgram() {
    const char* path = std::getenv("SKINLEDGER_SHIPPED_EXE");
    return path == nullptr ? std::string() : path;
}

TEST(ShippedProgram, ChineseShowsOnAConsoleWhoseCodePageIsGbk) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    // Outside the temporary directory, so that runLog goes beside this copy.
    WindowsTempDir programDir("C:\\");
    WindowsTempDir working;
    const std::string copy = programDir.file("skinledger.exe");
    ASSERT_TRUE(CopyFileW(widen(shippedProgram()).c_str(), widen(copy).c_str(), TRUE));

    WindowsChildResult child = runChildModeInConsole("gbk-console", {copy, working.path});
    EXPECT_EQ(child.exitCode, 1u) << child.out;
    EXPECT_NE(child.out.find("BUFF/Steam 饰品利润统计"), std::string::npos) << child.out;
    EXPECT_NE(child.out.find("解析配置文件出错: Config File"), std::string::npos) << child.out;
}

// What the Properties dialog's Details tab shows: one value of the version resource's
// Simplified Chinese, Unicode string table.
std::string versionValue(const std::vector<char>& resource, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = L"\\StringFileInfo\\080404b0\\" + name;
    if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0)
        return "<none>";
    return narrow(static_cast<const wchar_t*>(value));
}

TEST(ShippedProgram, PropertiesNameTheProductItsVersionAndWhatItDoes) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    const std::wstring path = widen(shippedProgram());
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, resource.data()));

    struct Case {
        const wchar_t* name;
        const char* value;
    };
    const Case cases[] = {
        {L"ProductName", "skinledger"},
        {L"FileDescription", "skinledger - BUFF/Steam 饰品利润统计"},
        {L"OriginalFilename", "skinledger.exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionValue(resource, c.name), c.value) << narrow(c.name);

    // The numbers and the text of the version agree.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(versionValue(resource, L"FileVersion"), numbers);
    EXPECT_EQ(versionValue(resource, L"ProductVersion"), numbers);
}

} // namespace

} // namespace skinledger
