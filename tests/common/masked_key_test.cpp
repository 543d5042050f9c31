// The masked key: the only form in which the API key is shown.
#include "common/masked_key.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

TEST(MaskedKey, KeepsLengthAndLastFour) {
    struct Case {
        const char* key;
        const char* masked;
    };
    const Case cases[] = {
        {"", ""},
        {"abcd", "abcd"},
        {"abcde", "*bcde"},
        {"0123456789ABCDEF0123456789ABCDEF", "****************************CDEF"},
        // Characters, not bytes: the star count and the kept tail follow UTF-8 characters.
        {"\u5BC6\u94A5ABCD", "**ABCD"},
        {"AB\u5BC6\u94A5CD", "**\u5BC6\u94A5CD"},
        {"\u5BC6\u94A5\u5BC6\u94A5", "\u5BC6\u94A5\u5BC6\u94A5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskKey(c.key), c.masked) << c.key;
}

TEST(MaskedKey, ReplacesEveryOccurrenceInText) {
    EXPECT_EQ(maskKeyIn("key=SECRET1234&again=SECRET1234.", "SECRET1234"),
              "key=******1234&again=******1234.");
    EXPECT_EQ(maskKeyIn("nothing here", ""), "nothing here");
}

// Cookie values and key shapes are masked wherever a page or error text could show them. The
// registry lives as long as the process: these values are of this test alone.
TEST(MaskedKey, MasksCookieValuesAndEveryKeyShape) {
    addCookieValueForMasking("7a1b2c3d4e5f60718293a4b5"); // a Steam session id
    addCookieValueForMasking("1-abcdEFGHijkl");
    addCookieValueForMasking("1-abcdEFGHijklMNOP"); // longer, same start: the longer one counts
    addCookieValueForMasking("short7!");            // fewer than 8 characters: ordinary text
    addCookieValueForMasking("密钥密钥密钥密钥");
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {R"(g_sessionID = "7a1b2c3d4e5f60718293a4b5";)",
         R"(g_sessionID = "********************a4b5";)"},
        {"s=1-abcdEFGHijklMNOP;t=1-abcdEFGHijkl", "s=**************MNOP;t=**********ijkl"},
        {"short7! stays", "short7! stays"},
        {"v=密钥密钥密钥密钥.", "v=****密钥密钥."},
        // Exactly 32 hexadecimal characters, whatever surrounds them.
        {"Key：0123456789abcdef0123456789ABCDEF</p>", "Key：****************************CDEF</p>"},
        {"key=0123456789ABCDEF0123456789ABCDEF&k2=FEDCBA9876543210FEDCBA9876543210",
         "key=****************************CDEF&k2=****************************3210"},
        // Longer or shorter runs are other things: hashes, ids.
        {"sha1 da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "sha1 da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"id 0123456789abcdef0123456789abcde", "id 0123456789abcdef0123456789abcde"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
}

// Steam's login cookie as a cookie file holds it: the account's id and a token joined by "||",
// written "%7C%7C". A page may carry it in any of these spellings.
TEST(MaskedKey, MasksEverySpellingOfACookieValue) {
    const std::string id = "76561198012345678";
    const std::string token = "eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln-bmF0_dXJl";
    addCookieValueForMasking(id + "%7C%7C" + token);
    addCookieValueForMasking("Ab/cD+eF/gH1=="); // a value with slashes
    const std::string maskedId = std::string(13, '*') + "5678";
    const std::string maskedToken = std::string(50, '*') + "dXJl";
    struct Case {
        std::string text;
        std::string masked;
    };
    const Case cases[] = {
        {"c=" + id + "%7C%7C" + token + ";", "c=" + std::string(73, '*') + "dXJl;"},
        {"c=" + id + "||" + token + ";", "c=" + std::string(69, '*') + "dXJl;"},
        {"g_steamID = \"" + id + "\";", "g_steamID = \"" + maskedId + "\";"},
        {"token=" + token, "token=" + maskedToken},
        // JSON escapes read before comparing, anywhere in the value, the first bytes included.
        {R"({"t":"eyJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln\u002dbmF0_dXJl"})",
         R"({"t":")" + maskedToken + R"("})"},
        {R"({"t":"\u0065yJhbGciOiJFZERTQSJ9.eyJzdWIiOiI3NjUifQ.c2ln\u002DbmF0_dXJl"})",
         R"({"t":")" + maskedToken + R"("})"},
        {R"({"v":"Ab\/cD+eF\/gH1=="})", R"({"v":"**********H1=="})"},
        {R"("7656\u0031198012345678")", "\"" + maskedId + "\""},
        // Near misses and escapes of other things stay as they are.
        {"76561198012345679", "76561198012345679"},
        {R"(Ab\/cD+eF\/gH2== a\/b\u002dc \u4e2d\u00e9 \)",
         R"(Ab\/cD+eF\/gH2== a\/b\u002dc \u4e2d\u00e9 \)"},
        {R"(eyJhbGciOiJFZERTQSJ9\u002eeyJzdWIiOiI3NjUifQ.c2ln\u002)",
         R"(eyJhbGciOiJFZERTQSJ9\u002eeyJzdWIiOiI3NjUifQ.c2ln\u002)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
}

// Sites write percent escapes in either case, whichever case the export holds: "%2f" for "%2F".
// An escape anywhere in a text, of a value that the export writes raw, spells it too.
TEST(MaskedKey, MasksPercentEscapesInEitherCase) {
    addCookieValueForMasking("1-abcd%2FEFGH%3Dijkl");
    addCookieValueForMasking("ab%2fcd%3dEFGHIJ");
    addCookieValueForMasking("%E5%AF%86%E9%92%A5%E4%B8%80"); // three characters once decoded
    addCookieValueForMasking("Qr/sT+uV/wX1==");
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"s=1-abcd%2fEFGH%3dijkl;", "s=****************ijkl;"},
        {"s=1-abcd%2FEFGH%3dijkl;", "s=****************ijkl;"},
        {"s=1-abcd/EFGH=ijkl;", "s=************ijkl;"},
        {"v=ab%2Fcd%3DEFGHIJ", "v=************GHIJ"},
        {"v=ab/cd=EFGHIJ", "v=********GHIJ"},
        {"n=%e5%af%86%e9%92%a5%e4%b8%80&", "n=***********************8%80&"},
        {"q=Qr%2fsT%2BuV%2FwX1%3d%3D", "q=**********X1%3d%3D"},
        // Not escapes: left as they are.
        {"s=1-abcd%2gEFGH%3dijkl;", "s=1-abcd%2gEFGH%3dijkl;"},
        {"v=ab%2Fcd%3DEFGHIX", "v=ab%2Fcd%3DEFGHIX"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
}

// Two secrets that overlap in a text, or one that runs into itself: every occurrence of every
// secret is found in the text as it came, and whatever any of them masks stays masked.
TEST(MaskedKey, MasksTheUnionOfOverlappingSecrets) {
    setSecretForMasking("KkKkKkKk-APIKEY-0123456789ABCDEF");
    addCookieValueForMasking("0123456789ABCDEF-tail-987654"); // begins with the key's end
    addCookieValueForMasking("overlapA-1234567");
    addCookieValueForMasking("1234567-overlapB");
    addCookieValueForMasking("xyxyxyxyxy");
    struct Case {
        const char* text;
        std::string masked;
    };
    const std::string stars(40, '*');
    const Case cases[] = {
        {"k=KkKkKkKk-APIKEY-0123456789ABCDEF-tail-987654.", "k=" + stars + "7654."},
        {"k=KkKkKkKk-APIKEY-0123456789ABCDEF.", "k=" + stars.substr(12) + "CDEF."},
        {"c=overlapA-1234567-overlapB;", "c=" + stars.substr(19) + "lapB;"},
        {"c=overlapA-1234567;1234567-overlapB;", "c=************4567;************lapB;"},
        {"r=xyxyxyxyxyxyxy;", "r=**********xyxy;"},
        {"r=xyxyxyxyxyxyxyx;", "r=**********xyxyx;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskSecrets(c.text), c.masked) << c.text;
}

} // namespace

} // namespace skinledger
