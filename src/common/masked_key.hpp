// The only form in which the Steam Web API key is ever shown or logged.
#pragma once

#include <string>
#include <string_view>

// Every character but the last four becomes "*"; a key of four characters or fewer is unchanged.
std::string maskKey(std::string_view key);
// The text with every occurrence of the key replaced by its masked form (unchanged for an empty
// key).
std::string maskKeyIn(std::string_view text, std::string_view key);

// The key of this run, once known, so that texts that could hold it (a crash report's exception
// text) can be masked where the key is not at hand.
void setSecretForMasking(std::string_view key);
// The text with the registered key masked (unchanged before a key is registered).
std::string maskSecrets(std::string_view text);
