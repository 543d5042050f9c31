// The cookie file reader: any bytes as a cookie export (JSON as extensions write it, UTF-16 with a
// byte-order mark, or another format altogether), then the jar made from it and the Cookie header
// it sends. White space reads as no cookie; a header never carries a byte that would end it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/text_encoding.hpp"
#include "net/cookie_jar.hpp"
#include "sessions/cookie_files.hpp"
#include "support/cookie_header.hpp"

using namespace skinledger;

namespace {

bool whiteSpaceOnly(std::string_view text) {
    return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = textFileAsUtf8(bytes);
    const auto cookies = readCookieFile(text);
    if (whiteSpaceOnly(text) && (!cookies || !cookies->empty()))
        std::abort();
    if (!cookies)
        return 0;
    for (const char* origin : {"https://buff.163.com", "https://steamcommunity.com"}) {
        CookieJar jar = makeFileJar(*cookies, origin);
        if (jar.count > cookies->size())
            std::abort();
        if (!isSafeCookieHeader(cookieHeader(jar, std::string(origin) + "/market/", 0)))
            std::abort();
    }
    // A cookie the export marks secure never goes out over plain HTTP.
    std::vector<FileCookie> secure;
    for (const FileCookie& cookie : *cookies)
        if (cookie.secure)
            secure.push_back(cookie);
    CookieJar secureJar = makeFileJar(secure, "https://buff.163.com");
    if (!cookieHeader(secureJar, "http://buff.163.com/", 0).empty())
        std::abort();
    return 0;
}
