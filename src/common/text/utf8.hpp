// UTF-8 written and read one character at a time, for the writers and readers that must judge
// every byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skinledger {

struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0; // bytes; 0 when no valid sequence starts there
};

// The character starting at `at`, in strict UTF-8: overlong forms, surrogates, code points beyond
// U+10FFFF and sequences cut short are invalid. `at` must lie inside the text.
Utf8Character decodeUtf8(std::string_view text, std::size_t at);

// Appends the code point, which must not be a surrogate, as one to four bytes.
void appendUtf8(std::string& out, char32_t code);

// Whether the byte continues a multi-byte sequence rather than starting a character.
inline bool continuesCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace skinledger
