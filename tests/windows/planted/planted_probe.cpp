// Loads DLLs by name, as any code may, with the search for them limited to System32 first or not:
// with it the tests of DLLs planted beside a program (tests/wine) see that a planted copy is taken
// unless the search is limited. It imports no DLL that a test plants.
//   planted_probe limited|unlimited <dll>...
#include <string_view>

#include <windows.h>

#include "platform/platform.hpp"

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (std::string_view(argv[1]) == "limited")
        skinledger::platform::loadSystemLibrariesOnly();
    for (int i = 2; i < argc; ++i)
        LoadLibraryA(argv[i]);
    return 0;
}
