// Masking of the Steam Web API key wherever it could be shown or logged.
#include "common/masked_key.hpp"

std::string maskKey(std::string_view key) {
    if (key.size() <= 4)
        return std::string(key);
    return std::string(key.size() - 4, '*') + std::string(key.substr(key.size() - 4));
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
