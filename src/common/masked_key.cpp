// Masking of the Steam Web API key wherever it could be shown or logged.
#include "common/masked_key.hpp"

namespace {

bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

} // namespace

// Counted in UTF-8 characters, not bytes: a key scraped from a page may hold non-ASCII text, and
// its last four characters must stay whole.
std::string maskKey(std::string_view key) {
    std::size_t kept = key.size();
    std::size_t keptCharacters = 0;
    while (kept > 0 && keptCharacters < 4)
        if (startsCharacter(key[--kept]))
            ++keptCharacters;
    std::size_t hidden = 0;
    for (char byte : key.substr(0, kept))
        if (startsCharacter(byte))
            ++hidden;
    return std::string(hidden, '*') + std::string(key.substr(kept));
}

std::string maskKeyIn(std::string_view text, std::string_view key) {
    if (key.empty())
        return std::string(text);
    std::string masked = maskKey(key);
    std::string result;
    result.reserve(text.size());
    for (;;) {
        std::size_t found = text.find(key);
        if (found == std::string_view::npos)
            break;
        result.append(text.substr(0, found));
        result += masked;
        text.remove_prefix(found + key.size());
    }
    result.append(text);
    return result;
}

namespace {

std::string& registeredSecret() {
    static std::string secret;
    return secret;
}

} // namespace

void setSecretForMasking(std::string_view key) {
    registeredSecret() = key;
}

std::string maskSecrets(std::string_view text) {
    return maskKeyIn(text, registeredSecret());
}
