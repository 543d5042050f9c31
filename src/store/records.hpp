// What the history store keeps of each history: the records its pages list, with the sites' own
// values and in the sites' order, never a page itself. The history readers turn their pages into
// these and back; the store knows nothing of pages beyond their size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinledger {

enum class HistoryKind { buffSales, trades, marketEvents };

// A row of the BUFF sell history as its page shows it. BUFF gives a sale no id of its own: a row
// is its values, and equal rows are kept as often as the site lists them.
struct SaleRecord {
    std::string assetID;
    std::string marketName;
    std::string link; // the row's link as written, without the site's origin
    std::string priceText;
    std::string timeText;
    bool operator==(const SaleRecord&) const = default;
};

struct GivenAssetRecord {
    std::string newID;
    std::string earlierID;
    std::string classKey;
    bool operator==(const GivenAssetRecord&) const = default;
};

struct ClassNameRecord {
    std::string classKey;
    std::string marketName;
    bool operator==(const ClassNameRecord&) const = default;
};

// A trade with the assets the user gave. It also carries the market names that its page gave for
// its classes, so that a page cut anew from the trades names what the site's page would; they
// are what the trade brings along, not what it is, and two trades compare without them.
struct TradeRecord {
    std::string tradeID;
    std::int64_t timeInit = 0;
    std::vector<GivenAssetRecord> given;
    std::vector<ClassNameRecord> names;
    bool operator==(const TradeRecord& other) const {
        return tradeID == other.tradeID && timeInit == other.timeInit && given == other.given;
    }
};

struct PurchaseRecord {
    std::string memberName; // its name in the page's "purchases": "listingid_purchaseid"
    std::string newID;
    std::string amount;
    std::int64_t paidAmount = 0;
    std::int64_t paidFee = 0;
    std::optional<std::int64_t> soldSeconds; // none when Steam's stamp could not be read
    std::int32_t soldNanos = 0;
    bool operator==(const PurchaseRecord&) const = default;
};

// A market event with the purchases its page listed under its listing and purchase ids. A
// purchase that names no event of its page rides with the page's first event, outside the
// comparison, as it would with any other cut of the pages.
struct EventRecord {
    std::string listingID;
    std::string purchaseID;
    std::int64_t eventType = 0;
    std::int64_t timeEvent = 0;
    std::vector<PurchaseRecord> purchases;
    std::vector<PurchaseRecord> strays;
    bool operator==(const EventRecord& other) const {
        return listingID == other.listingID && purchaseID == other.purchaseID &&
               eventType == other.eventType && timeEvent == other.timeEvent &&
               purchases == other.purchases;
    }
};

// A stretch of a history that was read one page after another, in the site's order, newest
// first: nothing is missing between its records. Each record is marked settled when it was older
// than ten days as it was stored; only those are taken from the store in place of a page.
template <class Record> struct Segment {
    std::int64_t id = 0; // its row in the store; 0 before it is written
    std::vector<Record> records;
    std::vector<bool> settled;
    bool reachesEnd = false;           // the history ends right after the last record
    std::optional<std::int64_t> total; // the count the site gave for the whole history
};

} // namespace skinledger
