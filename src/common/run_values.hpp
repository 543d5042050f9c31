// What the account checks learn about the user and later stages need: the BUFF nickname names
// the workbook, the Steam Web API key opens the trade history.
#pragma once

#include <string>

namespace skinledger {

struct RunValues {
    std::string buffNickname;
    std::string steamApiKey;
};

} // namespace skinledger
