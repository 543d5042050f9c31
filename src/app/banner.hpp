// The one line that opens every run.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

// "skinledger" and the version, as the banner starts.
std::string nameAndVersion();

// The banner with the maker's contact and site; a part whose value is empty is left out.
std::string bannerLine(std::string_view contact, std::string_view site);

// The banner with the contact and site this build was configured with.
void printBanner();

} // namespace skinledger
