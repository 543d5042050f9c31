// Control characters of a site's text written out for the console: whatever the bytes, what is
// shown holds no control a terminal would act on (tab and line feed aside), neither as a byte nor
// as a UTF-8 C1 character, and text without controls comes through unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text/utf8.hpp"
#include "common/text/visible_text.hpp"

using namespace skinledger;

namespace {

bool isC1(char32_t code) {
    return code >= 0x80 && code <= 0x9F;
}

// Whether a terminal could read a control in the text.
bool holdsControl(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
            return true;
        if (byte < 0x80) {
            ++at;
            continue;
        }
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0 ? isC1(byte) : isC1(character.code))
            return true;
        at += character.length == 0 ? 1 : character.length;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = visibleText(text);
    if (holdsControl(shown))
        std::abort();
    if (!holdsControl(text) && shown != text)
        std::abort();
    return 0;
}
