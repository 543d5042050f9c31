// skinledger: profit per BUFF sale of items bought on the Steam Community Market.
#include <string>
#include <vector>

#include "app/run.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    // runLog is named after the program as invoked: the command line as UTF-8, not the runtime's.
    std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return runProgram(static_cast<int>(arguments.size()), pointers.data(), shippedConfig());
}
