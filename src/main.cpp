// skinledger: profit per BUFF sale of items bought on the Steam Community Market.
#include "app/run.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    // Before anything loads a DLL, so that none is taken from the folder the program lies in.
    skinledger::platform::loadSystemLibrariesOnly();
    // runLog is named after the program as invoked, and the arguments are read, from the command
    // line as UTF-8, not the runtime's.
    return skinledger::runProgram(skinledger::platform::commandLineArguments(argc, argv),
                                  skinledger::shippedConfig());
}
