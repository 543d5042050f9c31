// Masking of secrets in any text (a page, an error text): a few secrets registered as a cookie
// export and the account check register them, then the text masked. Masking never makes the text
// longer, and no registered secret is left in it: not as written (the digits of its percent
// escapes in either case), and not where the text's JSON or percent escapes spell it, even where
// secrets run into one another.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/masked_key.hpp"

using namespace skinledger;

namespace {

// The key begins with the account id's last four digits, so that a text may run one into the
// other. None ends in "%" or "\": a star after it would end an escape that the text began.
const std::string steamId = "76561198012345678";
const std::string token = "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln-bmF0/dXJl";
const std::string escaped = "1-AbCd%2FeFgH%3D%3D";
const std::string slashed = "Ab/cD+eF/gH1==";
const std::string apiKey = "5678ABCDEF0123456789ABCDEF012345";
const std::string secrets[] = {
    steamId, token,  steamId + "%7C%7C" + token, steamId + "||" + token, escaped, "1-AbCd/eFgH==",
    slashed, apiKey,
};

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int hexOf(char c) {
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

bool isEscapeDigit(std::string_view secret, std::size_t at) {
    const auto escapeAt = [secret](std::size_t start) {
        return secret[start] == '%' && start + 2 < secret.size() && isHex(secret[start + 1]) &&
               isHex(secret[start + 2]);
    };
    return (at >= 1 && escapeAt(at - 1)) || (at >= 2 && escapeAt(at - 2));
}

// Whether the secret stands in the text as written, the digits of its escapes in either case.
bool writtenIn(std::string_view text, std::string_view secret) {
    for (std::size_t start = 0; start + secret.size() <= text.size(); ++start) {
        std::size_t at = 0;
        while (at < secret.size() &&
               (text[start + at] == secret[at] ||
                (isEscapeDigit(secret, at) && lower(text[start + at]) == lower(secret[at]))))
            ++at;
        if (at == secret.size())
            return true;
    }
    return false;
}

// The text as its escapes read, from the start: "%XX" in either case, and the JSON escapes that
// stand for one ASCII byte.
std::string decoded(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '%' && at + 2 < text.size() && isHex(text[at + 1]) && isHex(text[at + 2])) {
            out += static_cast<char>(hexOf(text[at + 1]) * 16 + hexOf(text[at + 2]));
            at += 3;
            continue;
        }
        if (text[at] == '\\' && at + 1 < text.size()) {
            const std::string_view escapes = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
            if (const std::size_t which = escapes.find(text[at + 1]);
                which != std::string_view::npos) {
                out += meant[which];
                at += 2;
                continue;
            }
            if (text[at + 1] == 'u' && at + 6 <= text.size() && text.substr(at + 2, 2) == "00" &&
                isHex(text[at + 4]) && isHex(text[at + 5]) && hexOf(text[at + 4]) < 8) {
                out += static_cast<char>(hexOf(text[at + 4]) * 16 + hexOf(text[at + 5]));
                at += 6;
                continue;
            }
        }
        out += text[at++];
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    addCookieValueForMasking(steamId + "%7C%7C" + token);
    addCookieValueForMasking(escaped);
    addCookieValueForMasking(slashed);
    setSecretForMasking(apiKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string masked = maskSecrets(text);
    if (masked.size() > text.size())
        std::abort();
    const std::string read = decoded(masked);
    for (const std::string& secret : secrets)
        if (writtenIn(masked, secret) || read.find(secret) != std::string::npos)
            std::abort();
    return 0;
}
