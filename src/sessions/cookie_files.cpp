// The browser cookie exports: read, checked for the right site, and installed as the two clients'
// jars, as if each site's root page had set the cookies.
#include "sessions/cookie_files.hpp"

#include <optional>

#include "common/json_reading.hpp"
#include "common/masked_key.hpp"
#include "platform/platform.hpp"
#include "sessions/header_sets.hpp"

namespace {

// A file that cannot be read counts as empty.
std::string fileText(const std::string& name) {
    platform::ReadResult read = platform::readWholeFile(name);
    return read.ok ? std::move(read.bytes) : std::string();
}

FileCookie fileCookie(const JsonValue& object) {
    return {stringContent(jsonAt(object, "domain")), stringContent(jsonAt(object, "name")),
            stringContent(jsonAt(object, "value")), stringContent(jsonAt(object, "path")),
            asTruth(jsonAt(object, "secure"))};
}

// The file's cookies, their values kept out of every page and error text shown or logged.
std::vector<FileCookie> exportedCookies(std::string_view text) {
    std::vector<FileCookie> cookies = readCookieFile(text);
    for (const FileCookie& cookie : cookies)
        addCookieValueForMasking(cookie.value);
    return cookies;
}

} // namespace

std::vector<FileCookie> readCookieFile(std::string_view text) {
    const JsonDocument document = parseJson(text);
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
    const std::string text = fileText("cookies_buff.txt");
    if (text.empty())
        return Stop{"cookies_buff.txt数据为空，请检查"};
    const std::vector<FileCookie> cookies = exportedCookies(text);
    for (const FileCookie& cookie : cookies)
        if (cookie.domain.find(endpoints.buffCookieDomain) == std::string::npos)
            return Stop{"cookies文件不对，请确保在buff页面上导出cookies"};
    sessions.buffClient.jar = makeFileJar(cookies, endpoints.buffOrigin);
    sessions.buffHeaders = makeBuffHeaders(endpoints);
    return std::nullopt;
}

MaybeStop steamCookies(Sessions& sessions, const Endpoints& endpoints) {
    const std::string text = fileText("cookies_steam.txt");
    if (text.empty())
        return Stop{"cookies_steam.txt数据为空，请检查"};
    // Cookies exported from the store site would not log in to the Community.
    if (text.find(endpoints.steamStoreDomain) != std::string::npos)
        return Stop{"cookies导出的域名是" + endpoints.steamStoreDomain + "，应该从" +
                    endpoints.steamCommunityOrigin + "导出"};
    const std::vector<FileCookie> cookies = exportedCookies(text);
    std::optional<std::string> sessionID;
    for (const FileCookie& cookie : cookies)
        if (cookie.name == "sessionid")
            sessionID = cookie.value;
    sessions.steamClient.jar = makeFileJar(cookies, endpoints.steamCommunityOrigin);
    // No line feed: the prompt of waitExit follows on the same line.
    if (!sessionID || sessionID->empty())
        return Stop{"steam cookies sessionID为空，请确保cookies正确", false};
    return std::nullopt;
}
