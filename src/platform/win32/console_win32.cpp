// The Windows console: Unicode text on a console and UTF-8 bytes elsewhere, for standard output
// and for crash reports on standard error; Quick Edit off; the final read of standard input or a
// key on the console; whether the window is the program's own.
#include <cstddef>

#include "platform/platform.hpp"
#include "platform/win32/console_mode.hpp"
#include "platform/win32/native_handle.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

namespace {

// Older consoles refuse very long writes; chunks never split a surrogate pair.
void writeConsoleText(HANDLE console, std::wstring_view text) {
    constexpr std::size_t chunk = 8192;
    while (!text.empty()) {
        std::size_t count = text.size() < chunk ? text.size() : chunk;
        if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1]))
            --count;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(count), &written, nullptr) ||
            written == 0)
            return;
        text.remove_prefix(written);
    }
}

} // namespace

void writeStdout(std::string_view utf8) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        writeConsoleText(output, win32::widen(utf8));
        return;
    }
    (void)writeAll(FileHandle{win32::handleValue(output)}, utf8);
}

// A crash report: converted piece by piece on the stack, each piece ending with a whole character.
void writeStderr(std::string_view utf8) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(error, &mode)) {
        DWORD written = 0;
        while (!utf8.empty() &&
               WriteFile(error, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
               written > 0)
            utf8.remove_prefix(written);
        return;
    }
    constexpr std::size_t piece = 512;
    wchar_t wide[piece];
    while (!utf8.empty()) {
        std::size_t count = utf8.size() < piece ? utf8.size() : piece;
        while (count < utf8.size() && count > 1 && (utf8[count] & 0xC0) == 0x80)
            --count;
        const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(count),
                                               wide, static_cast<int>(piece));
        writeConsoleText(error, std::wstring_view(wide, length > 0 ? length : 0));
        utf8.remove_prefix(count);
    }
}

void disableQuickEdit() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return;
    SetConsoleMode(input, win32::withoutQuickEdit(mode));
}

// Bytes are enough for the final prompt from a pipe or a file: it only looks for a line feed or
// the first character that is not white space.
int readStdinByte() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    unsigned char byte = 0;
    DWORD got = 0;
    if (!ReadFile(input, &byte, 1, &got, nullptr) || got != 1)
        return -1;
    return byte;
}

namespace {

bool changesOtherKeysOnly(WORD key) {
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

} // namespace

void discardTypedKeys() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode))
        FlushConsoleInputBuffer(input);
}

// The console's input events, not its lines: a key is pressed when its key-down event arrives.
// The key-up of the Enter that started the program, mouse and focus events do not count. Nothing
// is echoed, and the mode is left as it was.
bool waitForKeyOnConsole() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return false;
    INPUT_RECORD event{};
    DWORD got = 0;
    while (ReadConsoleInputW(input, &event, 1, &got) && got == 1) {
        if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
            !changesOtherKeysOnly(event.Event.KeyEvent.wVirtualKeyCode))
            return true;
    }
    return true;
}

// A command prompt, PowerShell or a script is attached to the console it starts the program on;
// a window opened for the program has the program alone. Input from a pipe or a file means a
// program is at the other end, even on a hidden console of the program's own.
bool consoleWindowIsOwn() {
    DWORD processes[2] = {};
    DWORD mode = 0;
    return GetConsoleProcessList(processes, 2) == 1 &&
           GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
}

} // namespace skinledger::platform
