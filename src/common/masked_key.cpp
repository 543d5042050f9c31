// Masking of the secrets a page, an error text or a crash report could carry: the Steam Web API
// key and the session cookies' values. Every occurrence of every secret is found in the text as it
// came, in each spelling a page may use, and then whatever any occurrence masks is masked, so that
// two secrets running into each other both stay hidden.
#include "common/masked_key.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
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

// Where the last four characters of a secret begin: what comes before is masked.
std::size_t keptFrom(std::string_view secret) {
    std::size_t kept = secret.size();
    std::size_t keptCharacters = 0;
    while (kept > 0 && keptCharacters < 4)
        if (!continuesCharacter(secret[--kept]))
            ++keptCharacters;
    return kept;
}

bool isPercentEscape(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 2 < text.size() && isHexDigit(text[at + 1]) &&
           isHexDigit(text[at + 2]);
}

// The first bytes of a text or a secret as looked up: what follows a "%" in lower case, so that
// "%2f" finds a secret written "%2F" and the other way round. Held in place: the text is looked up
// at every byte.
struct LookupKey {
    std::array<char, shortestCookieValue> bytes{};
    std::size_t size = 0;
    std::string_view view() const { return {bytes.data(), size}; }
};

LookupKey lookupKey(std::string_view text) {
    LookupKey key{.size = std::min(text.size(), shortestCookieValue)};
    for (std::size_t at = 0; at < key.size; ++at) {
        const bool afterPercent =
            (at >= 1 && text[at - 1] == '%') || (at >= 2 && text[at - 2] == '%');
        key.bytes[at] = afterPercent ? lowerAscii(text[at]) : text[at];
    }
    return key;
}

// Whether the text begins with the secret as written, the digits of its percent escapes in either
// case.
bool startsWithSpelling(std::string_view text, std::string_view secret) {
    if (text.size() < secret.size())
        return false;
    for (std::size_t at = 0; at < secret.size(); ++at) {
        if (text[at] == secret[at])
            continue;
        const bool escapeDigit = (at >= 1 && isPercentEscape(secret, at - 1)) ||
                                 (at >= 2 && isPercentEscape(secret, at - 2));
        if (!escapeDigit || lowerAscii(text[at]) != lowerAscii(secret[at]))
            return false;
    }
    return true;
}

// One byte of a text as a page's escapes mean it: a JSON escape ("\/", "\u002d") or a percent
// escape in either case ("%2f") stands for one byte. Other escapes, and everything else, stand for
// themselves.
struct Unit {
    char byte;
    std::size_t length;
};

Unit jsonUnit(std::string_view text, std::size_t at) {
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
    return code < 0x80 ? Unit{static_cast<char>(code), 6} : Unit{text[at], 1};
}

Unit unitAt(std::string_view text, std::size_t at) {
    if (isPercentEscape(text, at))
        return {static_cast<char>(hexValue(text[at + 1]) * 16 + hexValue(text[at + 2])), 3};
    if (text[at] == '\\' && at + 1 < text.size())
        return jsonUnit(text, at);
    return {text[at], 1};
}

// The first bytes of the text as its escapes read, as many as a lookup takes.
LookupKey decodedKey(std::string_view text) {
    LookupKey decoded;
    for (std::size_t at = 0; at < text.size() && decoded.size < shortestCookieValue;) {
        const Unit unit = unitAt(text, at);
        decoded.bytes[decoded.size++] = unit.byte;
        at += unit.length;
    }
    return lookupKey(decoded.view());
}

// How many bytes of the text spell the secret through escapes; 0 when they do not.
std::size_t decodedLength(std::string_view text, std::string_view secret) {
    std::size_t at = 0;
    for (char wanted : secret) {
        if (at >= text.size())
            return 0;
        const Unit unit = unitAt(text, at);
        if (unit.byte != wanted)
            return 0;
        at += unit.length;
    }
    return at;
}

struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// The registered secrets, found by their first bytes: a text is scanned once however many cookies
// an export holds. A deque never moves its values, so the views into them stay valid.
struct Secrets {
    std::string key;
    std::deque<std::string> spellings;
    std::unordered_set<std::string_view> known;
    std::unordered_map<std::string, std::vector<const std::string*>, ViewHash, std::equal_to<>>
        byPrefix;
    bool sorted = true; // each prefix's spellings longest first
};

Secrets& registered() {
    static Secrets secrets;
    return secrets;
}

// Sorted once before the first use rather than on every cookie of a large export.
const Secrets& sortedSecrets() {
    Secrets& secrets = registered();
    if (!secrets.sorted) {
        for (auto& [prefix, bucket] : secrets.byPrefix)
            std::stable_sort(
                bucket.begin(), bucket.end(),
                [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
        secrets.sorted = true;
    }
    return secrets;
}

// Which bytes of a text are masked. A masked character is a run of bytes (one, or the escape that
// spells it) shown as one "*": its first byte is marked `starts`, the others `inside`. A run over
// bytes masked already adds nothing; one that overlaps them joins them. The marks are made with
// the first run: most texts hold no secret.
struct Masking {
    enum Mark : std::uint8_t { shown, starts, inside };
    std::size_t textSize = 0;
    std::vector<Mark> marks;
};

void maskRun(Masking& masking, std::size_t begin, std::size_t end) {
    if (masking.marks.empty())
        masking.marks.assign(masking.textSize, Masking::shown);
    const auto first = masking.marks.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = masking.marks.begin() + static_cast<std::ptrdiff_t>(end);
    if (std::find(first, last, Masking::shown) == last)
        return;
    if (*first == Masking::shown)
        *first = Masking::starts;
    std::replace(first + 1, last, Masking::shown, Masking::inside);
}

// An occurrence of a secret at `at`: written as it is (through escapes when `decoded`); all but
// its last four characters are masked.
void maskOccurrence(Masking& masking, std::string_view text, std::size_t at,
                    std::string_view secret, bool decoded) {
    const std::size_t kept = keptFrom(secret);
    std::size_t characterStart = at;
    for (std::size_t index = 0; index < kept; ++index) {
        if (index > 0 && !continuesCharacter(secret[index])) {
            maskRun(masking, characterStart, at);
            characterStart = at;
        }
        at += decoded ? unitAt(text, at).length : 1;
    }
    if (kept > 0)
        maskRun(masking, characterStart, at);
}

using Bucket = const std::vector<const std::string*>*;

Bucket bucketOf(const Secrets& secrets, std::string_view key) {
    const auto found = secrets.byPrefix.find(key);
    return found == secrets.byPrefix.end() ? nullptr : &found->second;
}

// The longest secret of the bucket that starts the text as written, percent escapes in either
// case.
const std::string* writtenAt(Bucket bucket, std::string_view text) {
    for (const std::string* secret : *bucket)
        if (startsWithSpelling(text, *secret))
            return secret;
    return nullptr;
}

// The longest secret of the bucket that the text's escapes spell at its start.
const std::string* decodedAt(Bucket bucket, std::string_view text) {
    for (const std::string* secret : *bucket)
        if (decodedLength(text, *secret) > 0)
            return secret;
    return nullptr;
}

// The secrets that begin at `at`: as written, and as the escapes there read. Both are looked up by
// the same first bytes unless an escape begins among them.
void maskSecretsAt(Masking& masking, const Secrets& secrets, std::string_view text, std::size_t at,
                   bool escapeAmongFirst) {
    const std::string_view rest = text.substr(at);
    const Bucket written = bucketOf(
        secrets, escapeAmongFirst ? lookupKey(rest).view() : rest.substr(0, shortestCookieValue));
    if (written != nullptr)
        if (const std::string* secret = writtenAt(written, rest))
            maskOccurrence(masking, text, at, *secret, false);
    const Bucket decoded = escapeAmongFirst ? bucketOf(secrets, decodedKey(rest).view()) : written;
    if (decoded != nullptr)
        if (const std::string* secret = decodedAt(decoded, rest))
            maskOccurrence(masking, text, at, *secret, true);
}

void maskRegisteredSecrets(Masking& masking, std::string_view text) {
    const Secrets& secrets = sortedSecrets();
    if (secrets.spellings.empty())
        return;
    std::size_t nextEscape = text.find_first_of("%\\");
    for (std::size_t at = 0; at + shortestCookieValue <= text.size(); ++at) {
        if (nextEscape < at)
            nextEscape = text.find_first_of("%\\", at);
        maskSecretsAt(masking, secrets, text, at, nextEscape < at + shortestCookieValue);
    }
}

// Also where one occurrence overlaps the next.
void maskEveryOccurrence(Masking& masking, std::string_view text, std::string_view secret) {
    if (secret.empty())
        return;
    for (std::size_t at = text.find(secret); at != std::string_view::npos;
         at = text.find(secret, at + 1))
        maskOccurrence(masking, text, at, secret, false);
}

void maskKeyShapes(Masking& masking, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        if (!isHexDigit(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
        if (end - at == keyShapeLength)
            maskOccurrence(masking, text, at, text.substr(at, keyShapeLength), false);
        at = end;
    }
}

std::string masked(std::string_view text, const Masking& masking) {
    if (masking.marks.empty())
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at)
        if (masking.marks[at] == Masking::shown)
            result += text[at];
        else if (masking.marks[at] == Masking::starts)
            result += '*';
    return result;
}

// A spelling of a secret that a text may carry; one of fewer than 8 characters is too short to
// tell from ordinary text and is left alone.
void registerSpelling(std::string_view spelling) {
    Secrets& secrets = registered();
    if (characterCount(spelling) < shortestCookieValue || secrets.known.contains(spelling))
        return;
    const std::string& added = secrets.spellings.emplace_back(spelling);
    secrets.known.insert(added);
    secrets.byPrefix[std::string(lookupKey(added).view())].push_back(&added);
    secrets.sorted = false;
}

// "%7C" and the like read as the bytes they stand for; a "%" without two hexadecimal digits stays.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (isPercentEscape(text, at)) {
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

} // namespace

// Counted in UTF-8 characters, not bytes: a key scraped from a page may hold non-ASCII text, and
// its last four characters must stay whole.
std::string maskKey(std::string_view key) {
    const std::size_t kept = keptFrom(key);
    return std::string(characterCount(key.substr(0, kept)), '*') + std::string(key.substr(kept));
}

std::string maskKeyIn(std::string_view text, std::string_view key) {
    Masking masking{.textSize = text.size()};
    maskEveryOccurrence(masking, text, key);
    return masked(text, masking);
}

void setSecretForMasking(std::string_view key) {
    registered().key = key;
    // Also among the spellings, so that its escaped spellings are found too.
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
    Masking masking{.textSize = text.size()};
    maskEveryOccurrence(masking, text, registered().key);
    maskRegisteredSecrets(masking, text);
    maskKeyShapes(masking, text);
    return masked(text, masking);
}

} // namespace skinledger
