// A history reader's side of the history store: the chain of its account's stored records, the
// pages the store gives in place of the site's, each page read kept, and the lines the reader
// prints about the store.
#pragma once

#include <cinttypes>
#include <optional>
#include <string>
#include <vector>

#include "common/console.hpp"
#include "common/stop.hpp"
#include "common/text/format_text.hpp"
#include "store/history_chain.hpp"
#include "store/history_store.hpp"

namespace skinledger {

// Where a reading of a history got to: through, or to be read again in full after a mismatch with
// the store.
enum class Reading { done, again };

// Reads the history with `read` as long as a reading ends in a mismatch with the store, the tables
// it filled emptied by `empty` before each new one; the stop of a reading that stops.
template <class Read, class Empty> MaybeStop readThrough(const Read& read, const Empty& empty) {
    for (;;) {
        const OrStop<Reading> outcome = read();
        if (const Stop* stop = stopOf(outcome))
            return *stop;
        if (std::get<Reading>(outcome) == Reading::done)
            return std::nullopt;
        empty();
    }
}

template <class Record> struct StoredPages {
    HistoryStore* store = nullptr; // none: the history is read without the store
    const char* name = "";         // the history as the lines name it
    HistoryChain<Record> chain;
};

namespace stored {

inline void storeFailed(const char* name, const std::string& failure) {
    printLine(formatText("本地历史记录无法读写(%s)，本次%s不再使用它", failure.c_str(), name));
}

// Whatever the reading did: a failure to write said; a mismatch said, the history's records set
// aside and its reading started again. True after a mismatch.
template <class Record> bool settle(StoredPages<Record>& pages, const Acceptance& accepted) {
    if (accepted.failure)
        storeFailed(pages.name, *accepted.failure);
    if (accepted.setAside)
        printLine(formatText("本地历史记录中的%s与网站不一致(%s)，已放在一边保留", pages.name,
                             accepted.setAside->c_str()));
    if (!accepted.mismatch)
        return false;
    printLine(formatText("本地历史记录中的%s与网站不一致(%s)，已放在一边保留，重新读取全部页面",
                         pages.name, accepted.mismatch->c_str()));
    HistoryChain<Record>& chain = pages.chain;
    const Acceptance restarted = restartReading(chain, pages.store->database, *accepted.mismatch);
    if (restarted.failure)
        storeFailed(pages.name, *restarted.failure);
    // The pages taken from the store are read again: they saved nothing.
    chain.pagesFromStore = 0;
    chain.recordsFromStore = 0;
    return true;
}

} // namespace stored

// The history's stored pages of the account the store keeps it for; none without a store. With
// `dropsRepeats`, records repeated at the top of a page (records landed at the top while pages
// were read) are kept once.
template <class Record>
StoredPages<Record> storedPages(HistoryStore* store, const char* name, HistoryKind kind,
                                std::size_t pageSize, bool dropsRepeats) {
    StoredPages<Record> pages{.store = store, .name = name};
    if (store == nullptr)
        return pages;
    const ChainStart start{.kind = kind,
                           .account = kind == HistoryKind::buffSales ? store->buffAccount
                                                                     : store->steamAccount,
                           .pageSize = pageSize,
                           .now = store->runStart,
                           .refresh = store->refresh,
                           .dropsRepeats = dropsRepeats};
    auto [chain, problem] = startChain<Record>(store->database, start);
    pages.chain = std::move(chain);
    if (problem && !pages.chain.writes)
        stored::storeFailed(name, *problem);
    else if (problem)
        printLine(formatText("本地历史记录中的%s无法读回(%s)，已放在一边保留，读取全部页面", name,
                             problem->c_str()));
    return pages;
}

// The page's records from the store, or none when the page is to be read from the site.
template <class Record>
std::optional<std::vector<Record>> pageFromStore(StoredPages<Record>& pages, int page,
                                                 std::optional<std::size_t> wanted = {}) {
    if (pages.store == nullptr || !pages.chain.writes)
        return std::nullopt;
    return storedPage(pages.chain, page, wanted);
}

// The store keeps no more of the history in this run: a page it cannot keep as its records.
template <class Record> void stopKeeping(StoredPages<Record>& pages, const char* why) {
    if (pages.store == nullptr || !pages.chain.writes)
        return;
    pages.chain.writes = false;
    printLine(formatText("%s: %s，本次不再保存到本地历史记录", pages.name, why));
}

// Keeps a page read from the site. True when the history must be read again from its first page:
// the page did not match the store, whose records of the history are set aside.
template <class Record>
bool keepPage(StoredPages<Record>& pages, int page, const std::vector<Record>& records,
              const PageFacts& facts) {
    if (pages.store == nullptr)
        return false;
    return stored::settle(pages,
                          acceptPage(pages.chain, pages.store->database, page, records, facts));
}

// The history's reading has ended (at the history's end or earlier): the store's line. True when
// it must be read again from its first page, as keepPage says.
template <class Record> bool pagesEnded(StoredPages<Record>& pages, bool atHistoryEnd) {
    if (pages.store == nullptr)
        return false;
    if (stored::settle(pages, finishReading(pages.chain, pages.store->database, atHistoryEnd)))
        return true;
    const HistoryChain<Record>& chain = pages.chain;
    pages.store->pagesRead += chain.pagesRead;
    pages.store->pagesFromStore += chain.pagesFromStore;
    printLine(formatText("%s: 本地历史记录提供了%" PRId64 "条，从网站读取了%d页", pages.name,
                         chain.recordsFromStore, chain.pagesRead));
    return false;
}

} // namespace skinledger
