// The two account checks: BUFF's user API and the Steam Web API key page, one request each.
#include "sessions/account_checks.hpp"

#include "common/console.hpp"
#include "common/event_log.hpp"
#include "common/html/html.hpp"
#include "common/json/json_reading.hpp"
#include "common/masked_key.hpp"
#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

// An error page can be hundreds of megabytes: shown whole it would flood the console and runLog.
constexpr std::size_t longestShownBody = 64 * 1024;

// The event of a failed check: the answer as shown, and the exchange's error when it failed.
Event failureEvent(const std::string& shownPage, const Response& response, const char* message) {
    Event event{LogLevel::error, {{"resp", shownPage}}, message};
    if (!response.error.empty())
        event.fields.push_back({"error", maskSecrets(response.error)});
    return event;
}

Stop noBuffAccount(const Response& response) {
    const std::string page = shownBody(response.body);
    // A failed exchange has no body: its cause stands where the body would.
    const std::string shown = response.error.empty() ? page : maskSecrets(response.error);
    return Stop{
        .message =
            "获取不到账号ID，或重试执行程序，如果无效，请重新导出buff cookies，错误消息:" + shown,
        .event = failureEvent(page, response, "buffID is empty"),
    };
}

Stop noSteamAccount(const Response& response) {
    // The message stays one literal, as the user sees it.
    // clang-format off
    std::string message = "获取不到账号名或Steam Web API Key，请检查代理或重试执行程序，如果无效，请重新导出steam cookies";
    // clang-format on
    if (!response.error.empty())
        message += "，错误消息:" + maskSecrets(response.error);
    return Stop{
        .message = std::move(message),
        .event = failureEvent(shownBody(response.body), response, "steamID is empty"),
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

OrStop<std::string> checkBuffAccount(HttpClient& buffClient, const HeaderSet& headers,
                                     const Endpoints& endpoints) {
    const Response response =
        get(buffClient, endpoints.buffOrigin + "/account/api/user/info", &headers);
    const JsonDocument answer = parseJson(response.body);
    // A number passes as well as a string: its text form is its literal.
    if (textForm(jsonAt(answer.root, "data.id")).empty())
        return noBuffAccount(response);
    std::string nickname = stringContent(jsonAt(answer.root, "data.nickname"));
    const std::string mobile = stringContent(jsonAt(answer.root, "data.mobile"));
    printLine("buff账号信息 昵称: " + nickname + " 手机号: " + mobile);
    return nickname;
}

OrStop<std::string> checkSteamAccount(HttpClient& steamClient, const HeaderSet& headers,
                                      const Endpoints& endpoints) {
    const Response response =
        get(steamClient, endpoints.steamCommunityOrigin + "/dev/apikey", &headers);
    const HtmlDocument page = parseHtml(response.body);
    xmlNode* root = documentNode(page);
    const std::string nickname = getText(root, "//span[@id=\"account_pulldown\"]");
    const std::string accountName = getText(root, "//span[@class=\"persona online\"]");
    const std::string keyParagraph = getText(root, "//div[@id=\"bodyContents_ex\"]/p");
    std::string key = apiKeyOf(keyParagraph);
    // From here on every page, error text and crash report shows the key masked too.
    setSecretForMasking(key);
    if (accountName.empty() || key.empty())
        return noSteamAccount(response);
    // Names come from the same page as the key, so they are masked like the page.
    printLine("steam账号信息 昵称: " + maskKeyIn(nickname, key) +
              " 账号名: " + maskKeyIn(accountName, key) + " Steam Web API Key: " + maskKey(key));
    return key;
}

} // namespace skinledger
