// Masking of secrets in any text (a page, an error text): a few secrets registered as a cookie
// export and the account check register them, then the text masked. No registered spelling is left
// in the clear, and masking never makes the text longer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/masked_key.hpp"

using namespace skinledger;

namespace {

// Spellings that do not overlap one another: a text that runs one into the next could otherwise
// keep the second whole behind the first's masked form.
const std::string steamId = "76561198012345678";
const std::string token = "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln-bmF0/dXJl";
const std::string slashed = "Ab/cD+eF/gH1==";
const std::string apiKey = "0123456789ABCDEF0123456789ABCDEF";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    addCookieValueForMasking(steamId + "%7C%7C" + token);
    addCookieValueForMasking(slashed);
    setSecretForMasking(apiKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string masked = maskSecrets(text);
    if (masked.size() > text.size())
        std::abort();
    for (const std::string& secret : {steamId, token, slashed, apiKey})
        if (masked.find(secret) != std::string::npos)
            std::abort();
    return 0;
}
