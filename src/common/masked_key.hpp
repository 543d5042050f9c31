// The only form in which the Steam Web API key, and the cookie values of the cookie files, are
// ever shown or logged.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

// Every character but the last four becomes "*"; a key of four characters or fewer is unchanged.
std::string maskKey(std::string_view key);
// The text with every occurrence of the key replaced by its masked form (unchanged for an empty
// key); occurrences that overlap are masked together.
std::string maskKeyIn(std::string_view text, std::string_view key);

// The key of this run, once known, so that texts that could hold it (a page, an error text, a
// crash report's exception text) can be masked where the key is not at hand.
void setSecretForMasking(std::string_view key);
// A cookie value from a cookie file, in each spelling a page may carry it: as exported, with its
// "%7C"-style escapes decoded, and each piece between "||" of the two. A spelling of fewer than 8
// characters is too short to tell from ordinary text and is left alone.
void addCookieValueForMasking(std::string_view value);
// The text with the registered key and cookie values masked as the key is: as registered, with
// the digits of their percent escapes in either case ("%2f" for "%2F"), and where the text writes
// their bytes as JSON escapes ("\u002d", "\/") or percent escapes; and so every run of exactly 32
// hexadecimal characters, the shape of a Web API key that no page read could give. Every
// occurrence of every secret counts, so two that overlap are both masked whole.
std::string maskSecrets(std::string_view text);

} // namespace skinledger
