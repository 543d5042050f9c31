// What the three history readers share: the pause between pages and printf-style message text.
#pragma once

#include <cstdint>
#include <string>

// Pauses for the given number of seconds; nothing for zero or less.
void pauseBetweenPages(std::int64_t intervalSeconds);

// The text that printf would write for the format and arguments.
std::string formatText(const char* format, ...);
