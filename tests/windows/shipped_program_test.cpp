// The shipped skinledger.exe as Windows shows it: its Properties (the version resource), what its
// manifest asks of Windows, that it exports nothing, and the Chinese it prints in a console window
// whose code page is GBK, as on a Chinese Windows, which must show as the characters written, not
// as UTF-8 bytes read in GBK.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const std::string prompt = "请按任意键退出(此操作会同时关闭程序)";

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
    return static_cast<int>(finishProcess(process));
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
    // The console is the test's as well, as a command prompt's would be: no prompt, no wait.
    EXPECT_EQ(child.out.find(prompt), std::string::npos) << child.out;
}

// As the Explorer starts a program: alone on a console of its own, whose input and output are its
// standard handles. args: the program, the working directory. This process starts it suspended on
// the console and leaves the console before it runs, then hands back its exit status.
int aloneOnConsole(const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
    HANDLE input = CreateFileW(L"CONIN$", access, sharing, &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(L"CONOUT$", access, sharing, &inherit, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring program = widen(args.at(0));
    std::wstring commandLine = L"\"" + program + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED, nullptr, widen(args.at(1)).c_str(), &startup, &process);
    CloseHandle(input);
    CloseHandle(output);
    if (!started)
        return 100;
    FreeConsole();
    ResumeThread(process.hThread);
    return static_cast<int>(finishProcess(process));
}
ChildMode aloneOnConsoleChild("alone-on-console", aloneOnConsole);

// Double-clicked in a folder without its settings file: the window was opened for the program
// alone and would close with the message, so the prompt keeps it until a key (here Enter); the
// status stays 1.
TEST(ShippedProgram, InAWindowOfItsOwnAMissingSettingsFileWaitsForAKey) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    WindowsTempDir programDir("C:\\");
    WindowsTempDir working;
    const std::string copy = programDir.file("skinledger.exe");
    ASSERT_TRUE(CopyFileW(widen(shippedProgram()).c_str(), widen(copy).c_str(), TRUE));

    WindowsChildOptions options;
    options.awaited = prompt;
    options.reply = "\r";
    WindowsChildResult child = runInConsole(
        platform::executablePath(), {"--child", "alone-on-console", copy, working.path}, options);
    EXPECT_EQ(child.exitCode, 1u) << child.out << child.err;
    EXPECT_EQ(child.err, "");
    const std::size_t message = child.out.find("解析配置文件出错: Config File");
    EXPECT_NE(message, std::string::npos) << child.out;
    EXPECT_NE(child.out.find(prompt, message), std::string::npos) << child.out;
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

// The shipped program mapped as Windows maps an image, for its headers and resources; nothing of
// it runs.
struct MappedProgram {
    MappedProgram()
        : module(LoadLibraryExW(widen(shippedProgram()).c_str(), nullptr,
                                LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE)) {}
    ~MappedProgram() {
        if (module != nullptr)
            FreeLibrary(module);
    }
    MappedProgram(const MappedProgram&) = delete;
    MappedProgram& operator=(const MappedProgram&) = delete;
    // A module loaded as a resource carries flags in its low bits.
    const std::uint8_t* base() const {
        return reinterpret_cast<const std::uint8_t*>(reinterpret_cast<std::uintptr_t>(module) &
                                                     ~std::uintptr_t{3});
    }
    const IMAGE_NT_HEADERS64& headers() const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base());
        return *reinterpret_cast<const IMAGE_NT_HEADERS64*>(base() + dos->e_lfanew);
    }
    HMODULE module;
};

// Linked from static libraries compiled as for a DLL, a program exports their functions by the
// thousand: an entry point for any code that loads the program as a library.
TEST(ShippedProgram, ExportsNothing) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    const MappedProgram program;
    ASSERT_NE(program.module, nullptr) << platform::win32::systemReason(GetLastError());
    const IMAGE_DATA_DIRECTORY& exports =
        program.headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    EXPECT_EQ(exports.VirtualAddress, 0u);
    EXPECT_EQ(exports.Size, 0u);
}

BOOL CALLBACK collectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR into) {
    reinterpret_cast<std::vector<WORD>*>(into)->push_back(language);
    return TRUE;
}

// The language the Details tab files the version under is the one its strings are written in.
TEST(ShippedProgram, VersionResourceIsInSimplifiedChineseAsItsStrings) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    const MappedProgram program;
    ASSERT_NE(program.module, nullptr) << platform::win32::systemReason(GetLastError());
    std::vector<WORD> languages;
    EnumResourceLanguagesW(program.module, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO),
                           collectLanguage, reinterpret_cast<LONG_PTR>(&languages));
    EXPECT_EQ(languages, std::vector<WORD>{0x0804});
}

// The manifest as Windows reads it when it starts the program: an activation context made from it.
struct ProgramContext {
    ProgramContext() {
        const std::wstring path = widen(shippedProgram());
        ACTCTXW description{};
        description.cbSize = sizeof description;
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = path.c_str();
        description.lpResourceName = MAKEINTRESOURCEW(1);
        context = CreateActCtxW(&description);
    }
    ~ProgramContext() {
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;
    HANDLE context;
};

std::string windowsSetting(HANDLE context, const wchar_t* name) {
    wchar_t value[64] = L"";
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                              name, value, 64, &written))
        return "<" + platform::win32::systemReason(GetLastError()) + ">";
    return platform::win32::narrow(value);
}

// An element of the compatibility information as Windows 10 and Wine lay it out (the SDK of the
// cross compiler predates its last member).
struct SupportedSystem {
    GUID id;
    DWORD type;
    ULONGLONG maxVersionTested;
};

std::string guidText(const GUID& id) {
    char text[40];
    std::snprintf(text, sizeof text, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0],
                  id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6],
                  id.Data4[7]);
    return text;
}

// The systems the manifest names, as the activation context lists them; empty when the
// information has another layout.
std::vector<std::string> supportedSystems(const std::vector<std::uint8_t>& information,
                                          SIZE_T size) {
    DWORD count = 0;
    std::memcpy(&count, information.data(), sizeof count);
    const std::size_t first = alignof(SupportedSystem);
    if (size != first + count * sizeof(SupportedSystem))
        return {};
    std::vector<std::string> systems;
    for (DWORD i = 0; i < count; ++i) {
        SupportedSystem element;
        std::memcpy(&element, information.data() + first + i * sizeof element, sizeof element);
        if (element.type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            systems.push_back(guidText(element.id));
    }
    return systems;
}

// Windows 7, 8, 8.1, and 10 with 11.
const std::vector<std::string> expectedSystems = {
    "35138b9a-5d96-4fbd-8e2d-a2440225f93a", "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38",
    "1f676c76-80e1-4239-95bb-83d0f6d0da78", "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"};

// Started by a user, never elevated and never taken for an installer; no compatibility mode on
// Windows 7 to 11; paths past 260 characters where the system allows them.
TEST(ShippedProgram, ManifestAsksForTheUsersRightsWindows7To11AndLongPaths) {
    ASSERT_FALSE(shippedProgram().empty()) << "SKINLEDGER_SHIPPED_EXE is not set";
    const ProgramContext program;
    ASSERT_NE(program.context, INVALID_HANDLE_VALUE)
        << platform::win32::systemReason(GetLastError());

    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel{};
    ASSERT_TRUE(QueryActCtxW(0, program.context, nullptr, RunlevelInformationInActivationContext,
                             &runLevel, sizeof runLevel, nullptr));
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);

    EXPECT_EQ(windowsSetting(program.context, L"longPathAware"), "true");

    std::vector<std::uint8_t> compatibility(4096);
    SIZE_T size = 0;
    ASSERT_TRUE(QueryActCtxW(0, program.context, nullptr,
                             CompatibilityInformationInActivationContext, compatibility.data(),
                             compatibility.size(), &size));
    EXPECT_EQ(supportedSystems(compatibility, size), expectedSystems);
}

} // namespace

} // namespace skinledger
