// The two account checks: BUFF's user API and the Steam Web API key page, one request each.
#include "sessions/account_checks.hpp"

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/html/html.hpp"
#include "common/json/json_tree.hpp"
#include "common/masked_key.hpp"
#include "common/out_of_memory.hpp"
#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

// An error page can be hundreds of megabytes: shown whole it would flood the console and runLog.
constexpr std::size_t longestShownBody = 64 * 1024;

// A failed exchange has no body: the checks read it as they read any body.
std::string_view bodyOf(const OrError<Response>& answer) {
    const Response* response = std::get_if<Response>(&answer);
    return response != nullptr ? std::string_view(response->body) : std::string_view();
}

// The exchange's error as shown and logged, or nothing when an answer came.
std::optional<std::string> shownError(const OrError<Response>& answer) {
    if (const Error* failed = errorOf(answer))
        return maskSecrets(describe(*failed));
    return std::nullopt;
}

// The event of a failed check: the answer as shown, and the exchange's error when it failed.
Event failureEvent(const std::string& shownPage, const std::optional<std::string>& error,
                   const char* message) {
    Event event{LogLevel::error, {{"resp", shownPage}}, message};
    if (error)
        event.fields.push_back({"error", *error});
    return event;
}

Stop noBuffAccount(const OrError<Response>& answer) {
    const std::string page = shownBody(bodyOf(answer));
    const std::optional<std::string> error = shownError(answer);
    // A failed exchange has no body: its cause stands where the body would.
    return Stop{
        .message = "获取不到账号ID，或重试执行程序，如果无效，请重新导出buff cookies，错误消息:" +
                   error.value_or(page),
        .event = failureEvent(page, error, "buffID is empty"),
    };
}

Stop noSteamAccount(const OrError<Response>& answer) {
    const std::optional<std::string> error = shownError(answer);
    // The message stays one literal, as the user sees it.
    // clang-format off
    std::string message = "获取不到账号名或Steam Web API Key，请检查代理或重试执行程序，如果无效，请重新导出steam cookies";
    // clang-format on
    if (error)
        message += "，错误消息:" + *error;
    return Stop{
        .message = std::move(message),
        .event = failureEvent(shownBody(bodyOf(answer)), error, "steamID is empty"),
    };
}

} // namespace

std::string apiKeyOf(std::string_view paragraph) {
    constexpr std::string_view separator = ": ";
    const std::size_t first = paragraph.find(separator);
    if (first == std::string_view::npos)
        return {};
    const std::string_view rest = paragraph.substr(first + separator.size());
    return rest.find(separator) == std::string_view::npos ? std::string(rest) : std::string();
}

std::string shownBody(std::string_view body) {
    std::string shown = maskSecrets(body);
    if (shown.size() <= longestShownBody)
        return shown;
    std::size_t cut = longestShownBody;
    while (cut > 0 && continuesCharacter(shown[cut]))
        --cut;
    shown.resize(cut);
    return shown + "...(内容过长，共" + std::to_string(body.size()) + "字节，只显示开头64KiB)";
}

namespace {

OrStop<BuffAccount> askBuffAccount(HttpClient& buffClient, const HeaderSet& headers,
                                   const Endpoints& endpoints) {
    const OrError<Response> answer =
        get(buffClient, endpoints.buffOrigin + "/account/api/user/info", &headers);
    const JsonDocument user = parseJson(bodyOf(answer));
    // A number passes as well as a string: its text form is its literal.
    std::string userID = textForm(jsonAt(user.root, "data.id"));
    if (userID.empty())
        return noBuffAccount(answer);
    std::string nickname = stringContent(jsonAt(user.root, "data.nickname"));
    const std::string mobile = stringContent(jsonAt(user.root, "data.mobile"));
    printLine("buff账号信息 昵称: " + nickname + " 手机号: " + mobile);
    return BuffAccount{.nickname = std::move(nickname), .userID = std::move(userID)};
}

OrStop<SteamAccount> askSteamAccount(HttpClient& steamClient, const HeaderSet& headers,
                                     const Endpoints& endpoints) {
    const OrError<Response> answer =
        get(steamClient, endpoints.steamCommunityOrigin + "/dev/apikey", &headers);
    const HtmlDocument page = parseHtml(bodyOf(answer));
    xmlNode* root = documentNode(page);
    const std::string nickname = getText(root, "//span[@id=\"account_pulldown\"]");
    const std::string accountName = getText(root, "//span[@class=\"persona online\"]");
    const std::string keyParagraph = getText(root, "//div[@id=\"bodyContents_ex\"]/p");
    std::string key = apiKeyOf(keyParagraph);
    // From here on every page, error text and crash report shows the key masked too.
    setSecretForMasking(key);
    if (accountName.empty() || key.empty())
        return noSteamAccount(answer);
    // Names come from the same page as the key, so they are masked like the page.
    printLine("steam账号信息 昵称: " + maskKeyIn(nickname, key) +
              " 账号名: " + maskKeyIn(accountName, key) + " Steam Web API Key: " + maskKey(key));
    return SteamAccount{.apiKey = std::move(key), .accountName = accountName};
}

} // namespace

OrStop<BuffAccount> checkBuffAccount(HttpClient& buffClient, const HeaderSet& headers,
                                     const Endpoints& endpoints) {
    return stopIfMemoryRunsOut([&] { return askBuffAccount(buffClient, headers, endpoints); });
}

OrStop<SteamAccount> checkSteamAccount(HttpClient& steamClient, const HeaderSet& headers,
                                       const Endpoints& endpoints) {
    return stopIfMemoryRunsOut([&] { return askSteamAccount(steamClient, headers, endpoints); });
}

} // namespace skinledger
