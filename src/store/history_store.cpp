// Opening the history store for a run, and its closing line.
#include "store/history_store.hpp"

#include "common/text/format_text.hpp"
#include "store/store_file.hpp"

namespace skinledger {

StoreOpening openHistoryStore(const std::string& directory, std::int64_t runStart, bool refresh,
                              const std::string& buffAccount, const std::string& steamAccount) {
    StoreFile file = openStoreFile(directory, runStart);
    StoreOpening opening{.notices = std::move(file.notices)};
    if (file.database)
        opening.store = HistoryStore{.database = std::move(*file.database),
                                     .runStart = runStart,
                                     .refresh = refresh,
                                     .buffAccount = buffAccount,
                                     .steamAccount = steamAccount};
    return opening;
}

std::string storePagesLine(const HistoryStore& store) {
    return formatText("本次运行从网站请求了%d页历史记录，本地历史记录省去了%d页", store.pagesRead,
                      store.pagesFromStore);
}

} // namespace skinledger
