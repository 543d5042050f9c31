// The command line on POSIX: the arguments as the system hands them over, UTF-8 by convention.
#include "platform/platform.hpp"

namespace skinledger::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

} // namespace skinledger::platform
