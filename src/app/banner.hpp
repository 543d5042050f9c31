// The one line that opens every run.
#pragma once

#include <string>

namespace skinledger {

// "skinledger" and the version, as the banner starts.
std::string nameAndVersion();
void printBanner();

} // namespace skinledger
