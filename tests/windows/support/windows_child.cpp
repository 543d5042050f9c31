// Child processes and temporary directories for the Windows tests.
// Pseudo consoles are declared for Windows 10 1809 and later only.
#define NTDDI_VERSION 0x0A000006

#include "support/windows_child.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <windows.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger {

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

std::wstring childCommandLine(const std::wstring& program, const std::string& mode,
                              const std::vector<std::string>& args) {
    std::wstring commandLine = quoted(program) + L" --child " + quoted(widen(mode));
    for (const std::string& argument : args)
        commandLine += L" " + quoted(widen(argument));
    return commandLine;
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

unsigned long finishProcess(const PROCESS_INFORMATION& process) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

ChildMode::ChildMode(const char* name, ChildModeFunction function) {
    childModes()[name] = function;
}

int runRegisteredChildMode(const std::string& name, const std::vector<std::string>& args) {
    auto found = childModes().find(name);
    return found == childModes().end() ? -1 : found->second(args);
}

std::string copyOfThisExecutable(const std::string& directory, const std::string& name) {
    std::string copy = platform::joinPath(directory, name);
    if (!CopyFileW(widen(thisExecutable()).c_str(), widen(copy).c_str(), TRUE))
        return {};
    return copy;
}

WindowsChildResult runChildMode(const std::string& mode, const std::vector<std::string>& args,
                                const WindowsChildOptions& options) {
    std::wstring program = widen(options.program.empty() ? thisExecutable() : options.program);
    std::wstring commandLine = childCommandLine(program, mode, args);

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
        result.err = "CreateProcessW failed: " + platform::win32::systemReason(GetLastError());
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
    result.exitCode = finishProcess(process);
    CloseHandle(output.read);
    CloseHandle(error.read);
    return result;
}

namespace {

// The attribute list that attaches a new process to the pseudo console.
struct ConsoleAttribute {
    explicit ConsoleAttribute(HPCON console) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage.resize(size);
        list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
        InitializeProcThreadAttributeList(list, 1, 0, &size);
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                                  sizeof console, nullptr, nullptr);
    }
    ~ConsoleAttribute() { DeleteProcThreadAttributeList(list); }
    std::vector<char> storage;
    LPPROC_THREAD_ATTRIBUTE_LIST list = nullptr;
};

// What the console shows, for the thread that types into it once it shows a text.
struct ConsoleOutput {
    std::mutex lock;
    std::condition_variable grown;
    std::string text;
};

void drainConsole(HANDLE from, ConsoleOutput& into) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        const std::lock_guard guard(into.lock);
        into.text.append(buffer, got);
        into.grown.notify_all();
    }
}

// Whether the console shows the text before the process ends or the deadline passes.
bool shows(ConsoleOutput& output, const std::string& text, HANDLE process,
           std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(output.lock);
    while (output.text.find(text) == std::string::npos) {
        if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ||
            std::chrono::steady_clock::now() > deadline)
            return false;
        output.grown.wait_for(guard, std::chrono::milliseconds(20));
    }
    return true;
}

// Typed into the console, which holds it until the child reads.
void type(HANDLE console, const std::string& keys) {
    DWORD written = 0;
    if (!keys.empty())
        WriteFile(console, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
}

DWORD millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

} // namespace

WindowsChildResult runInConsole(const std::string& program, const std::vector<std::string>& args,
                                const WindowsChildOptions& options) {
    WindowsChildResult result;
    Pipe input = makePipe(true), output = makePipe(false);
    HPCON console = nullptr;
    HRESULT made = CreatePseudoConsole(COORD{120, 25}, input.read, output.write, 0, &console);
    CloseHandle(input.read);
    CloseHandle(output.write);
    if (FAILED(made)) {
        CloseHandle(input.write);
        CloseHandle(output.read);
        result.exitCode = 0xFFFFFFFFu;
        result.err = "CreatePseudoConsole failed";
        return result;
    }
    ConsoleAttribute attribute(console);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = attribute.list;
    // No handles of ours: the child is to find the console's.
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    std::wstring commandLine = quoted(widen(program));
    for (const std::string& argument : args)
        commandLine += L" " + quoted(widen(argument));
    std::wstring directory = widen(options.workingDirectory);
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(widen(program).c_str(), commandLine.data(), nullptr, nullptr,
                                  FALSE, EXTENDED_STARTUPINFO_PRESENT, nullptr,
                                  directory.empty() ? nullptr : directory.c_str(),
                                  &startup.StartupInfo, &process);
    // The console's output ends only once the console is closed, after the child has gone.
    ConsoleOutput shown;
    std::thread reader([&] { drainConsole(output.read, shown); });
    if (started) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(options.limitMs);
        type(input.write, options.input);
        if (!options.awaited.empty() && shows(shown, options.awaited, process.hProcess, deadline))
            type(input.write, options.reply);
        // A child that waits for input it never gets must not hold up every test after it.
        if (WaitForSingleObject(process.hProcess, millisecondsUntil(deadline)) == WAIT_TIMEOUT) {
            TerminateProcess(process.hProcess, 0xFFFFFFFEu);
            result.err = "still running at the limit";
        }
        result.exitCode = finishProcess(process);
    } else {
        result.exitCode = 0xFFFFFFFFu;
        result.err = "CreateProcessW failed: " + platform::win32::systemReason(GetLastError());
    }
    ClosePseudoConsole(console);
    reader.join();
    result.out = std::move(shown.text);
    CloseHandle(input.write);
    CloseHandle(output.read);
    return result;
}

WindowsChildResult runChildModeInConsole(const std::string& mode,
                                         const std::vector<std::string>& args) {
    std::vector<std::string> childArgs = {"--child", mode};
    childArgs.insert(childArgs.end(), args.begin(), args.end());
    return runInConsole(thisExecutable(), childArgs);
}

void adoptConsole() {
    constexpr DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD access = GENERIC_READ | GENERIC_WRITE;
    SetStdHandle(STD_INPUT_HANDLE,
                 CreateFileW(L"CONIN$", access, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
    SetStdHandle(STD_OUTPUT_HANDLE,
                 CreateFileW(L"CONOUT$", access, sharing, nullptr, OPEN_EXISTING, 0, nullptr));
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

} // namespace skinledger
