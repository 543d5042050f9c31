// Proof that each cookie file carries a logged-in session; picks up the nickname and the API key.
#pragma once

#include <string>
#include <string_view>

#include "common/stop.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

// The key of the API key page's paragraph "Key: <key>": the text after ": " when the paragraph
// holds exactly one; "" otherwise.
std::string apiKeyOf(std::string_view paragraph);

// A page or body as a failed check shows and logs it: every secret masked, and cut after its first
// 64 KiB with a note of its whole size.
std::string shownBody(std::string_view body);

struct BuffAccount {
    std::string nickname; // names the workbook
    std::string userID;   // "data.id" as text: whose sales the history store keeps
};

struct SteamAccount {
    std::string apiKey;      // opens the trade history; masked from the check on
    std::string accountName; // whose trades and market history the history store keeps
};

// The BUFF account; or the stop when the answer holds no account.
OrStop<BuffAccount> checkBuffAccount(HttpClient& buffClient, const HeaderSet& headers,
                                     const Endpoints& endpoints);
// The Steam account with its Web API key; or the stop when the page holds no account name or no
// key.
OrStop<SteamAccount> checkSteamAccount(HttpClient& steamClient, const HeaderSet& headers,
                                       const Endpoints& endpoints);

} // namespace skinledger
