// The Steam history stops, their texts and events formed in one place for both histories.
#include "history/steam_stops.hpp"

#include "common/masked_key.hpp"
#include "common/text/format_text.hpp"

namespace skinledger {

Stop failedSteamRequest(std::string_view eventMessage, const std::string& errorText) {
    const std::string shown = maskSecrets(errorText);
    return Stop{
        .message = formatText("steam记录获取异常，请稍后重试或更换快速稳定的代理 错误代码:%s",
                              shown.c_str()),
        .event = Event{LogLevel::error, {{"error", shown}}, std::string(eventMessage)},
    };
}

Stop unreadableAnswer(std::string_view eventMessage, const char* message,
                      const std::string& problem, std::string_view body) {
    return Stop{
        .message = message,
        .event =
            Event{LogLevel::error,
                  {{"error", "answer of " + std::to_string(body.size()) + " bytes " + problem}},
                  std::string(eventMessage)},
    };
}

} // namespace skinledger
