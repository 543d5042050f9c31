// The browser cookie exports: read, checked for the right site, and installed as the two clients'
// jars, as if each site's root page had set the cookies.
#include "sessions/cookie_files.hpp"

#include <functional>

#include "common/json/json_tree.hpp"
#include "common/masked_key.hpp"
#include "common/misnamed_file.hpp"
#include "common/out_of_memory.hpp"
#include "common/text/ascii.hpp"
#include "common/text/text_encoding.hpp"
#include "platform/platform.hpp"

namespace skinledger {

namespace {

// A file that cannot be read counts as empty.
std::string fileBytes(const std::string& name) {
    OrError<std::string> read = platform::readWholeFile(name);
    std::string* bytes = std::get_if<std::string>(&read);
    return bytes != nullptr ? std::move(*bytes) : std::string();
}

FileCookie fileCookie(const JsonValue& object) {
    return {stringContent(jsonAt(object, "domain")), stringContent(jsonAt(object, "name")),
            stringContent(jsonAt(object, "value")), stringContent(jsonAt(object, "path")),
            asTruth(jsonAt(object, "secure"))};
}

// A missing export may lie there under a near name (cookies_buff.txt.txt): the stop names it on a
// line of its own.
Stop emptyExport(const std::string& fileName) {
    std::string message = fileName + "数据为空，请检查";
    if (platform::pathKind(fileName) == platform::PathKind::missing)
        if (std::optional<std::string> advice =
                misnamedFileAdvice(platform::currentDirectory(), {fileName}))
            message += "\n" + *advice;
    return Stop{.message = message};
}

// Refuses an export's text for a reason of its site before it is read as cookies.
using ExportCheck = std::function<MaybeStop(const std::string& text)>;

// The export's cookies, their values kept out of every page and error text shown or logged; or
// the stop for a file that is empty or unreadable, refused by the check, or no JSON export at all.
OrStop<std::vector<FileCookie>> readExport(const std::string& fileName,
                                           const ExportCheck& check = {}) {
    const std::string bytes = fileBytes(fileName);
    if (bytes.empty())
        return emptyExport(fileName);
    const std::string text = textFileAsUtf8(bytes);
    if (check)
        if (MaybeStop refused = check(text))
            return *refused;
    std::optional<std::vector<FileCookie>> cookies = readCookieFile(text);
    // Another format would fail the same way after every re-export: the user must be told which.
    if (!cookies)
        return Stop{.message = fileName +
                               "读取不到任何cookie，文件必须是浏览器cookie导出插件导出的JSON格式，"
                               "请用插件重新导出为JSON"};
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

namespace {

MaybeStop installBuffCookies(HttpClient& buffClient, const Endpoints& endpoints) {
    const OrStop<std::vector<FileCookie>> read = readExport("cookies_buff.txt");
    if (const Stop* stop = stopOf(read))
        return *stop;
    const std::vector<FileCookie>& cookies = std::get<std::vector<FileCookie>>(read);
    for (const FileCookie& cookie : cookies)
        if (cookie.domain.find(endpoints.buffCookieDomain) == std::string::npos)
            return Stop{.message = "cookies文件不对，请确保在buff页面上导出cookies"};
    buffClient.jar = makeFileJar(cookies, endpoints.buffOrigin);
    return std::nullopt;
}

MaybeStop installSteamCookies(HttpClient& steamClient, const Endpoints& endpoints) {
    // Cookies exported from the store site would not log in to the Community.
    const auto fromStore = [&endpoints](const std::string& text) -> MaybeStop {
        if (text.find(endpoints.steamStoreDomain) == std::string::npos)
            return std::nullopt;
        return Stop{.message = "cookies导出的域名是" + endpoints.steamStoreDomain + "，应该从" +
                               endpoints.steamCommunityOrigin + "导出"};
    };
    const OrStop<std::vector<FileCookie>> read = readExport("cookies_steam.txt", fromStore);
    if (const Stop* stop = stopOf(read))
        return *stop;
    const std::vector<FileCookie>& cookies = std::get<std::vector<FileCookie>>(read);
    std::optional<std::string> sessionID;
    for (const FileCookie& cookie : cookies)
        if (cookie.name == "sessionid")
            sessionID = cookie.value;
    steamClient.jar = makeFileJar(cookies, endpoints.steamCommunityOrigin);
    // No line feed: the closing prompt follows on the same line.
    if (!sessionID || sessionID->empty())
        return Stop{.message = "steam cookies sessionID为空，请确保cookies正确", .endsLine = false};
    return std::nullopt;
}

} // namespace

MaybeStop buffCookies(HttpClient& buffClient, const Endpoints& endpoints) {
    return stopIfMemoryRunsOut([&] { return installBuffCookies(buffClient, endpoints); });
}

MaybeStop steamCookies(HttpClient& steamClient, const Endpoints& endpoints) {
    return stopIfMemoryRunsOut([&] { return installSteamCookies(steamClient, endpoints); });
}

} // namespace skinledger
