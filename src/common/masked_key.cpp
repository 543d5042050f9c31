// Masking of the secrets a page, an error text or a crash report could carry: the Steam Web API
// key and the session cookies' values.
#include "common/masked_key.hpp"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/text/ascii.hpp"
#include "common/text/utf8.hpp"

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

// One character of a JSON text as the parser would read it: an escape ("\/", "\u002d") stands
// for one ASCII character. Other escapes, and bytes beyond ASCII, stand for themselves.
struct JsonUnit {
    char byte;
    std::size_t length;
};

JsonUnit jsonUnit(std::string_view text, std::size_t at) {
    if (text[at] != '\\' || at + 1 >= text.size())
        return {text[at], 1};
    static constexpr std::string_view escaped = "\"\\/bfnrt";
    static constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (std::size_t which = escaped.find(text[at + 1]); which != std::string_view::npos)
        return {meant[which], 2};
    if (text[at + 1] != 'u' || at + 6 > text.size())
        return {text[at], 1};
    unsigned code = 0;
    for (char digit : text.substr(at + 2, 4)) {
        if (!isHexDigit(digit))
            return {text[at], 1};
        code = code * 16 + static_cast<unsigned>(hexValue(digit));
    }
    return code < 0x80 ? JsonUnit{static_cast<char>(code), 6} : JsonUnit{text[at], 1};
}

// The first bytes of the text as its JSON escapes read, as many as a prefix holds.
std::string readPrefix(std::string_view text) {
    std::string prefix;
    for (std::size_t at = 0; at < text.size() && prefix.size() < shortestCookieValue;) {
        const JsonUnit unit = jsonUnit(text, at);
        prefix += unit.byte;
        at += unit.length;
    }
    return prefix;
}

// How many bytes of the text spell the value at its start, written as it is or with JSON escapes
// (a page's script may carry a cookie as "\u002d" or "\/"); 0 when the text does not begin with it.
std::size_t spelledLength(std::string_view text, std::string_view value) {
    if (text.starts_with(value))
        return value.size();
    std::size_t at = 0;
    for (char wanted : value) {
        if (at >= text.size())
            return 0;
        const JsonUnit unit = jsonUnit(text, at);
        if (unit.byte != wanted)
            return 0;
        at += unit.length;
    }
    return at;
}

struct Found {
    const std::string* value = nullptr;
    std::size_t length = 0; // in the text
};

// The longest registered value that starts the text, in any spelling, or nothing. The prefix is
// read through escapes only where a backslash is near.
Found valueStarting(const CookieValues& registered, std::string_view text, bool escapesNear) {
    const std::string escapedPrefix = escapesNear ? readPrefix(text) : std::string();
    const std::string_view prefix = escapesNear ? escapedPrefix : prefixOf(text);
    if (prefix.size() < shortestCookieValue)
        return {};
    const auto bucket = registered.byPrefix.find(prefix);
    if (bucket == registered.byPrefix.end())
        return {};
    for (const std::string* value : bucket->second)
        if (std::size_t length = spelledLength(text, *value))
            return {value, length};
    return {};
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
    std::size_t nextBackslash = text.find('\\');
    for (std::size_t at = 0; at < text.size();) {
        if (nextBackslash < at)
            nextBackslash = text.find('\\', at);
        // An escape may shorten what the first bytes spell: look a prefix's worth of escapes ahead.
        const bool escapesNear = nextBackslash < at + shortestCookieValue * 6;
        if (const Found found = valueStarting(registered, text.substr(at), escapesNear);
            found.value) {
            // Masked as read: the stars and the last characters of the value itself.
            result += maskKey(*found.value);
            at += found.length;
            continue;
        }
        result += text[at++];
    }
    return result;
}

// A spelling of a secret that a text may carry; one of fewer than 8 characters is too short to
// tell from ordinary text and is left alone.
void registerSpelling(std::string_view spelling) {
    CookieValues& registered = registeredValues();
    if (characterCount(spelling) < shortestCookieValue || registered.known.contains(spelling))
        return;
    const std::string& added = registered.values.emplace_back(spelling);
    registered.known.insert(added);
    registered.byPrefix[prefixOf(added)].push_back(&added);
    registered.sorted = false;
}

// "%7C" and the like read as the bytes they stand for; a "%" without two hexadecimal digits stays.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size() && isHexDigit(text[at + 1]) &&
            isHexDigit(text[at + 2])) {
            decoded += static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2]));
            at += 2;
            continue;
        }
        decoded += text[at];
    }
    return decoded;
}

// The pieces between "||": Steam's login cookie joins the account's id and a token that way, and
// a page may show either alone.
std::vector<std::string_view> piecesOf(std::string_view value) {
    constexpr std::string_view separator = "||";
    std::vector<std::string_view> pieces;
    if (value.find(separator) == std::string_view::npos)
        return pieces;
    for (std::size_t start = 0;;) {
        const std::size_t end = value.find(separator, start);
        pieces.push_back(value.substr(start, end - start));
        if (end == std::string_view::npos)
            return pieces;
        start = end + separator.size();
    }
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
    // Also among the values, so that its JSON-escaped spellings are found too.
    registerSpelling(key);
}

void addCookieValueForMasking(std::string_view value) {
    const std::string decoded = percentDecoded(value);
    for (std::string_view spelling : {value, std::string_view(decoded)}) {
        registerSpelling(spelling);
        for (std::string_view piece : piecesOf(spelling))
            registerSpelling(piece);
    }
}

std::string maskSecrets(std::string_view text) {
    return maskKeyShapes(maskCookieValues(maskKeyIn(text, registeredKey())));
}

} // namespace skinledger
