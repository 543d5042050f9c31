// Message text in printf's formats, checked by the compiler like printf's own calls.
#pragma once

#include <string>

namespace skinledger {

// The compiler checks each call's arguments against its format, as it does for printf; MinGW's
// own macro names the printf that std::vsnprintf is there, so that %lld checks right too.
#if defined(__MINGW32__)
#define SKINLEDGER_PRINTF_FORMAT __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)))
#elif defined(__GNUC__)
#define SKINLEDGER_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define SKINLEDGER_PRINTF_FORMAT
#endif

// The text that printf would write for the format and arguments.
std::string formatText(const char* format, ...) SKINLEDGER_PRINTF_FORMAT;

} // namespace skinledger
