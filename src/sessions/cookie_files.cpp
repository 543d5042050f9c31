// The browser cookie exports: read, checked for the right site, and installed as the two clients'
// jars, as if each site's root page had set the cookies.
#include "sessions/cookie_files.hpp"

#include "common/ascii.hpp"
#include "common/json_reading.hpp"
#include "common/masked_key.hpp"
#include "common/text_encoding.hpp"
#include "platform/platform.hpp"
#include "sessions/header_sets.hpp"

namespace skinledger {

namespace {

// A file that cannot be read counts as empty.
std::string fileBytes(const std::string& name) {
    platform::ReadResult read = platform::readWholeFile(name);
    return read.ok ? std::move(read.bytes) : std::string();
}

FileCookie fileCookie(const JsonValue& object) {
    return {stringContent(jsonAt(object, "domain")), stringContent(jsonAt(object, "name")),
            stringContent(jsonAt(object, "value")), stringContent(jsonAt(object, "path")),
            asTruth(jsonAt(object, "secure"))};
}

// The file's cookies, their values kept out of every page and error text shown or logged; or the
// stop for a file that is no JSON export at all.
OrStop<std::vector<FileCookie>> exportedCookies(std::string_view text, std::string_view fileName) {
    std::optional<std::vector<FileCookie>> cookies = readCookieFile(text);
    // Another format would fail the same way after every re-export: the user must be told which.
    if (!cookies)
        return Stop{std::string(fileName) +
                    "读取不到任何cookie，文件必须是浏览器cookie导出插件导出的JSON格式，请用插件"
                    "重新导出为JSON"};
    for (const FileCookie& cookie : *cookies)
        addCookieValueForMasking(cookie.value);
    return std::move(*cookies);
}

} // namespace

std::optional<std::vector<FileCookie>> readCookieFile(std::string_view text) {
    const JsonDocument document = parseJson(text);
    if (document.root.kind == JsonValue::Kind::missing &&
        !trimBlanks(text, asciiWhiteSpace).empty())
        return std::nullopt;
    std::vector<FileCookie> cookies;
    for (const JsonValue* object : walkArray(document.root))
        cookies.push_back(fileCookie(*object));
    return cookies;
}

CookieJar makeFileJar(const std::vector<FileCookie>& cookies, std::string_view origin) {
    CookieJar jar;
    for (const FileCookie& cookie : cookies)
        putFileCookie(jar, origin, cookie.domain, cookie.name, cookie.value, cookie.path,
                      cookie.secure);
    return jar;
}

MaybeStop buffCookies(Sessions& sessions, const Endpoints& endpoints) {
    const std::string bytes = fileBytes("cookies_buff.txt");
    if (bytes.empty())
        return Stop{"cookies_buff.txt数据为空，请检查"};
    const OrStop<std::vector<FileCookie>> read =
        exportedCookies(textFileAsUtf8(bytes), "cookies_buff.txt");
    if (const Stop* stop = stopOf(read))
        return *stop;
    const std::vector<FileCookie>& cookies = std::get<std::vector<FileCookie>>(read);
    for (const FileCookie& cookie : cookies)
        if (cookie.domain.find(endpoints.buffCookieDomain) == std::string::npos)
            return Stop{"cookies文件不对，请确保在buff页面上导出cookies"};
    sessions.buffClient.jar = makeFileJar(cookies, endpoints.buffOrigin);
    sessions.buffHeaders = makeBuffHeaders(endpoints);
    return std::nullopt;
}

MaybeStop steamCookies(Sessions& sessions, const Endpoints& endpoints) {
    const std::string bytes = fileBytes("cookies_steam.txt");
    if (bytes.empty())
        return Stop{"cookies_steam.txt数据为空，请检查"};
    const std::string text = textFileAsUtf8(bytes);
    // Cookies exported from the store site would not log in to the Community.
    if (text.find(endpoints.steamStoreDomain) != std::string::npos)
        return Stop{"cookies导出的域名是" + endpoints.steamStoreDomain + "，应该从" +
                    endpoints.steamCommunityOrigin + "导出"};
    const OrStop<std::vector<FileCookie>> read = exportedCookies(text, "cookies_steam.txt");
    if (const Stop* stop = stopOf(read))
        return *stop;
    const std::vector<FileCookie>& cookies = std::get<std::vector<FileCookie>>(read);
    std::optional<std::string> sessionID;
    for (const FileCookie& cookie : cookies)
        if (cookie.name == "sessionid")
            sessionID = cookie.value;
    sessions.steamClient.jar = makeFileJar(cookies, endpoints.steamCommunityOrigin);
    // No line feed: the closing prompt follows on the same line.
    if (!sessionID || sessionID->empty())
        return Stop{"steam cookies sessionID为空，请确保cookies正确", false};
    return std::nullopt;
}

} // namespace skinledger
