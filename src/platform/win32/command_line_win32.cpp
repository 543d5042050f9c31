// The command line on Windows, read as UTF-16 and handed on as UTF-8.
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include "platform/platform.hpp"
#include "platform/win32/wide_text.hpp"

namespace skinledger::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {argv, argv + argc};
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(win32::narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace skinledger::platform
