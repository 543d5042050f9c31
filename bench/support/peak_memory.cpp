#include "support/peak_memory.hpp"

#include <fstream>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace skinledger {

double residentMegabytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

void resetPeak() {
    // What an earlier run freed goes back to the system first, so that it does not count here.
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM, which clear_refs resets; getrusage's figure also keeps the high-water mark of the moment
// a thread exited, which the workers of an earlier run did.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) * 1024 / 1e6;
    return 0;
}

} // namespace skinledger
