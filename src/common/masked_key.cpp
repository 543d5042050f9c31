// Masking of the secrets a page, an error text or a crash report could carry: the Steam Web API
// key and the session cookies' values.
#include "common/masked_key.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/ascii.hpp"
#include "common/utf8.hpp"

namespace skinledger {

namespace {

constexpr std::size_t shortestCookieValue = 8; // characters
constexpr std::size_t keyShapeLength = 32;     // hexadecimal characters

std::size_t characterCount(std::string_view text) {
    return text.size() -
           static_cast<std::size_t>(std::count_if(text.begin(), text.end(), continuesCharacter));
}

// The registered cookie values, found by their first bytes: a text is scanned once however many
// cookies an export holds. A deque never moves its values, so the views into them stay valid.
struct CookieValues {
    std::deque<std::string> values;
    std::unordered_set<std::string_view> known;
    std::unordered_map<std::string_view, std::vector<const std::string*>> byPrefix;
    bool sorted = true; // each prefix's values longest first
};

std::string& registeredKey() {
    static std::string key;
    return key;
}

CookieValues& registeredValues() {
    static CookieValues values;
    return values;
}

std::string_view prefixOf(std::string_view text) {
    return text.substr(0, shortestCookieValue);
}

// The longest registered value that starts the text, or nothing.
const std::string* valueStarting(const CookieValues& registered, std::string_view text) {
    if (text.size() < shortestCookieValue)
        return nullptr;
    const auto bucket = registered.byPrefix.find(prefixOf(text));
    if (bucket == registered.byPrefix.end())
        return nullptr;
    for (const std::string* value : bucket->second)
        if (text.starts_with(*value))
            return value;
    return nullptr;
}

// Sorted once before the first use rather than on every cookie of a large export.
const CookieValues& sortedValues() {
    CookieValues& registered = registeredValues();
    if (!registered.sorted) {
        for (auto& [prefix, bucket] : registered.byPrefix)
            std::stable_sort(
                bucket.begin(), bucket.end(),
                [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
        registered.sorted = true;
    }
    return registered;
}

std::string maskCookieValues(std::string_view text) {
    const CookieValues& registered = sortedValues();
    if (registered.values.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        if (const std::string* value = valueStarting(registered, text)) {
            result += maskKey(*value);
            text.remove_prefix(value->size());
            continue;
        }
        result += text.front();
        text.remove_prefix(1);
    }
    return result;
}

std::string maskKeyShapes(std::string text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!isHexDigit(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
        if (end - at == keyShapeLength)
            text.replace(at, keyShapeLength - 4, keyShapeLength - 4, '*');
        at = end;
    }
    return text;
}

} // namespace

// Counted in UTF-8 characters, not bytes: a key scraped from a page may hold non-ASCII text, and
// its last four characters must stay whole.
std::string maskKey(std::string_view key) {
    std::size_t kept = key.size();
    std::size_t keptCharacters = 0;
    while (kept > 0 && keptCharacters < 4)
        if (!continuesCharacter(key[--kept]))
            ++keptCharacters;
    return std::string(characterCount(key.substr(0, kept)), '*') + std::string(key.substr(kept));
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

void setSecretForMasking(std::string_view key) {
    registeredKey() = key;
}

void addCookieValueForMasking(std::string_view value) {
    CookieValues& registered = registeredValues();
    if (characterCount(value) < shortestCookieValue || registered.known.contains(value))
        return;
    const std::string& added = registered.values.emplace_back(value);
    registered.known.insert(added);
    registered.byPrefix[prefixOf(added)].push_back(&added);
    registered.sorted = false;
}

std::string maskSecrets(std::string_view text) {
    return maskKeyShapes(maskCookieValues(maskKeyIn(text, registeredKey())));
}

} // namespace skinledger
