// The browser cookie exports turned into the two clients' jars.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/stop.hpp"
#include "net/endpoints.hpp"
#include "net/http_client.hpp"

namespace skinledger {

// One cookie object of an export; a member that is absent or not a string reads as "".
struct FileCookie {
    std::string domain;
    std::string name;
    std::string value;
    std::string path;
    bool secure = false; // "secure" true: sent over HTTPS only
    bool operator==(const FileCookie&) const = default;
};

// The cookies of an export in file order: the elements of the top-level array, or the top-level
// value alone when it is no array; none for null or white space. An element that is no object
// is a cookie with every member empty. Nothing when the text holds no JSON value at all (a
// Netscape cookies.txt, a Cookie header's text).
std::optional<std::vector<FileCookie>> readCookieFile(std::string_view text);

// A new jar holding the cookies as if the origin's root page had set them, in file order.
CookieJar makeFileJar(const std::vector<FileCookie>& cookies, std::string_view origin);

// Each export installed as its client's jar, or the stop for a file that is missing, empty, no
// JSON export, or exported from the wrong site, and for a Steam export without a session id.
MaybeStop buffCookies(HttpClient& buffClient, const Endpoints& endpoints);
MaybeStop steamCookies(HttpClient& steamClient, const Endpoints& endpoints);

} // namespace skinledger
