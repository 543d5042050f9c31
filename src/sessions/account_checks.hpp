// Proof that each cookie file carries a logged-in session; picks up the nickname and the API key.
#pragma once

#include <string>
#include <string_view>

#include "common/run_values.hpp"
#include "common/stop.hpp"
#include "sessions/sessions.hpp"

namespace skinledger {

// The key of the API key page's paragraph "Key: <key>": the text after ": " when the paragraph
// holds exactly one; "" otherwise.
std::string apiKeyOf(std::string_view paragraph);

// A page or body as a failed check shows and logs it: every secret masked, and cut after its first
// 64 KiB with a note of its whole size.
std::string shownBody(std::string_view body);

MaybeStop checkBuffAccount(Sessions& sessions, const Endpoints& endpoints, RunValues& values);
MaybeStop checkSteamAccount(Sessions& sessions, const Endpoints& endpoints, RunValues& values);

} // namespace skinledger
