// Child processes and temporary directories for the Windows tests.
#include "support/windows_child.hpp"

#include <map>
#include <thread>

#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"

using platform::win32::narrow;
using platform::win32::widen;

namespace {

std::map<std::string, ChildModeFunction>& childModes() {
    static std::map<std::string, ChildModeFunction> modes;
    return modes;
}

// The quoting that CommandLineToArgvW and the C runtime undo.
std::wstring quoted(const std::wstring& argument) {
    std::wstring result = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        result += c;
    }
    result.append(backslashes * 2, L'\\');
    return result + L"\"";
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// The child's end is inheritable, ours is not.
Pipe makePipe(bool childReads) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Pipe pipe;
    CreatePipe(&pipe.read, &pipe.write, &inherit, 0);
    SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

void drain(HANDLE from, std::string& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

std::string thisExecutable() {
    return platform::executablePath();
}

bool removeTree(const std::wstring& directory) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = directory + L"\\" + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                removeTree(path);
            else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    return RemoveDirectoryW(directory.c_str()) != 0;
}

} // namespace

ChildMode::ChildMode(const char* name, ChildModeFunction function) {
    childModes()[name] = function;
}

int runRegisteredChildMode(const std::string& name, const std::vector<std::string>& args) {
    auto found = childModes().find(name);
    return found == childModes().end() ? -1 : found->second(args);
}

WindowsChildResult runChildMode(const std::string& mode, const std::vector<std::string>& args,
                                const WindowsChildOptions& options) {
    std::wstring program = widen(options.program.empty() ? thisExecutable() : options.program);
    std::wstring commandLine = quoted(program) + L" --child " + quoted(widen(mode));
    for (const std::string& argument : args)
        commandLine += L" " + quoted(widen(argument));

    Pipe input = makePipe(true), output = makePipe(false), error = makePipe(false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = error.write;
    PROCESS_INFORMATION process{};
    std::wstring directory = widen(options.workingDirectory);
    BOOL started = CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
        directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    CloseHandle(input.read);
    CloseHandle(output.write);
    CloseHandle(error.write);
    WindowsChildResult result;
    if (!started) {
        CloseHandle(input.write);
        CloseHandle(output.read);
        CloseHandle(error.read);
        result.exitCode = 0xFFFFFFFFu;
        result.err = "CreateProcessW failed: " + platform::win32::lastErrorReason();
        return result;
    }
    std::thread feeder([&] {
        DWORD written = 0;
        if (!options.input.empty())
            WriteFile(input.write, options.input.data(), static_cast<DWORD>(options.input.size()),
                      &written, nullptr);
        CloseHandle(input.write);
    });
    std::thread errorReader([&] { drain(error.read, result.err); });
    drain(output.read, result.out);
    feeder.join();
    errorReader.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = code;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(output.read);
    CloseHandle(error.read);
    return result;
}

WindowsTempDir::WindowsTempDir() : WindowsTempDir(platform::temporaryDirectory()) {}

WindowsTempDir::WindowsTempDir(const std::string& parent) {
    static int counter = 0;
    std::wstring base = widen(platform::joinPath(parent, ""));
    for (;;) {
        std::wstring candidate = base + L"skinledger-测试-" +
                                 std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(++counter);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path = narrow(candidate);
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

WindowsTempDir::~WindowsTempDir() {
    if (!path.empty())
        removeTree(widen(path));
}
