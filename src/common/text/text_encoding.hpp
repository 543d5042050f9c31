// Text files as users save them: UTF-8 with or without a byte-order mark, or UTF-16 with one (what
// Notepad calls "Unicode"), turned into UTF-8 for the readers of the settings and cookie files.
#pragma once

#include <string>
#include <string_view>

namespace skinledger {

enum class TextEncoding { utf8, utf16LittleEndian, utf16BigEndian };

// The encoding that the file's byte-order mark names (UTF-8 when it has none), and the bytes
// after the mark.
struct MarkedText {
    TextEncoding encoding = TextEncoding::utf8;
    std::string_view bytes;
};
MarkedText readByteOrderMark(std::string_view bytes);

struct Utf16Decoding {
    std::string text; // UTF-8; an unpaired surrogate, and a half unit at the end, as U+FFFD
    std::size_t firstFault = std::string::npos; // where in text the first such U+FFFD stands
};
Utf16Decoding utf16ToUtf8(std::string_view bytes, TextEncoding encoding);

// A file read leniently: UTF-16 with a mark becomes UTF-8, a UTF-8 mark is dropped, and any other
// bytes are left as they are for the reader to judge.
std::string textFileAsUtf8(std::string_view bytes);

} // namespace skinledger
