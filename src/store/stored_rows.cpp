// Records to rows and rows back to records, every value of a row read back checked for its type
// and range, and every row checked for its place: positions one after another in each segment,
// the parts of a record numbered one after another.
#include "store/stored_rows.hpp"

#include <functional>
#include <limits>

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

bool wholeUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character character = decodeUtf8(text, at);
        if (character.length == 0)
            return false;
        at += character.length;
    }
    return true;
}

// Reads a row's values one after another; any value of the wrong type or range makes it bad.
class Cells {
public:
    Cells(const StoredRow& row, int count) : row_(row), good_(row.size() == std::size_t(count)) {}
    bool good() const { return good_; }

    std::int64_t integer(std::int64_t least = std::numeric_limits<std::int64_t>::min(),
                         std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
        const auto* value = next<std::int64_t>();
        if (value == nullptr || *value < least || *value > most) {
            good_ = false;
            return least;
        }
        return *value;
    }
    bool flag() { return integer(0, 1) == 1; }
    std::optional<std::int64_t> maybeInteger(std::int64_t least) {
        if (good_ && at_ < row_.size() && std::holds_alternative<std::monostate>(row_[at_])) {
            ++at_;
            return std::nullopt;
        }
        return integer(least);
    }
    std::string text() {
        const auto* value = next<std::string>();
        if (value == nullptr || !wholeUtf8(*value)) {
            good_ = false;
            return {};
        }
        return *value;
    }

private:
    template <class T> const T* next() {
        if (!good_ || at_ >= row_.size())
            return nullptr;
        return std::get_if<T>(&row_[at_++]);
    }
    const StoredRow& row_;
    std::size_t at_ = 0;
    bool good_;
};

// Where a row of a record or of a part belongs, as its first columns say.
struct Place {
    std::int64_t segment = 0;
    std::int64_t position = 0;
};

constexpr std::int64_t largestPosition = std::numeric_limits<std::int32_t>::max();

template <class Record>
OrFailure<std::vector<Segment<Record>>, std::string> segmentsFrom(const StoredRows& rows) {
    std::vector<Segment<Record>> segments;
    for (const StoredRow& row : rows) {
        Cells cells(row, segmentColumns.count);
        Segment<Record> segment;
        segment.id = cells.integer(1);
        segment.reachesEnd = cells.flag();
        segment.total = cells.maybeInteger(0);
        if (!cells.good())
            return std::string("a segment's row holds values of the wrong kind");
        if (!segments.empty() && segment.id >= segments.back().id)
            return std::string("segments out of order");
        segments.push_back(std::move(segment));
    }
    return segments;
}

template <class Record>
Segment<Record>* segmentWithID(std::vector<Segment<Record>>& segments, std::int64_t id) {
    for (Segment<Record>& segment : segments)
        if (segment.id == id)
            return &segment;
    return nullptr;
}

// Reads each record row in turn: its place, its settled mark and the record itself.
template <class Record>
std::optional<std::string> addRecords(std::vector<Segment<Record>>& segments,
                                      const StoredRows& rows, int count,
                                      const std::function<Record(Cells&)>& recordOf) {
    for (const StoredRow& row : rows) {
        Cells cells(row, count);
        const Place place{cells.integer(1), cells.integer(0, largestPosition)};
        const bool settled = cells.flag();
        Record record = recordOf(cells);
        if (!cells.good())
            return std::string("a record's row holds values of the wrong kind");
        Segment<Record>* segment = segmentWithID(segments, place.segment);
        if (segment == nullptr || std::size_t(place.position) != segment->records.size())
            return std::string("a record out of its place");
        segment->records.push_back(std::move(record));
        segment->settled.push_back(settled);
    }
    return std::nullopt;
}

// Reads each part row in turn and hands it to the record it belongs to, with its number, which
// must follow the record's parts so far.
template <class Record>
std::optional<std::string>
addParts(std::vector<Segment<Record>>& segments, const StoredRows& rows, int count,
         const std::function<bool(Record&, std::int64_t number, Cells&)>& addPart) {
    for (const StoredRow& row : rows) {
        Cells cells(row, count);
        const Place place{cells.integer(1), cells.integer(0, largestPosition)};
        const std::int64_t number = cells.integer(0, largestPosition);
        Segment<Record>* segment = segmentWithID(segments, place.segment);
        if (!cells.good() || segment == nullptr ||
            std::size_t(place.position) >= segment->records.size())
            return std::string("a part of a record out of its place");
        if (!addPart(segment->records[std::size_t(place.position)], number, cells) || !cells.good())
            return std::string("a part of a record holds values of the wrong kind or place");
    }
    return std::nullopt;
}

// The cells are taken in the order of the members: a braced list is evaluated left to right.
SaleRecord saleOf(Cells& cells) {
    return {.assetID = cells.text(),
            .marketName = cells.text(),
            .link = cells.text(),
            .priceText = cells.text(),
            .timeText = cells.text()};
}

TradeRecord tradeOf(Cells& cells) {
    return {.tradeID = cells.text(), .timeInit = cells.integer()};
}

bool addAsset(TradeRecord& trade, std::int64_t number, Cells& cells) {
    trade.given.push_back(
        {.newID = cells.text(), .earlierID = cells.text(), .classKey = cells.text()});
    return std::size_t(number) + 1 == trade.given.size();
}

bool addName(TradeRecord& trade, std::int64_t number, Cells& cells) {
    trade.names.push_back({.classKey = cells.text(), .marketName = cells.text()});
    return std::size_t(number) + 1 == trade.names.size();
}

EventRecord eventOf(Cells& cells) {
    return {.listingID = cells.text(),
            .purchaseID = cells.text(),
            .eventType = cells.integer(),
            .timeEvent = cells.integer()};
}

// An event's purchases and strays share one run of numbers.
bool addPurchase(EventRecord& event, std::int64_t number, Cells& cells) {
    const bool matched = cells.flag();
    PurchaseRecord purchase{.memberName = cells.text(),
                            .newID = cells.text(),
                            .amount = cells.text(),
                            .paidAmount = cells.integer(),
                            .paidFee = cells.integer(),
                            .soldSeconds =
                                cells.maybeInteger(std::numeric_limits<std::int64_t>::min()),
                            .soldNanos = static_cast<std::int32_t>(cells.integer(0, 999999999))};
    const std::size_t before = event.purchases.size() + event.strays.size();
    (matched ? event.purchases : event.strays).push_back(std::move(purchase));
    return std::size_t(number) == before;
}

template <class Record>
ReadBack<Record> assembled(
    const HistoryRows& rows, int recordColumns, const std::function<Record(Cells&)>& recordOf,
    const std::function<std::optional<std::string>(std::vector<Segment<Record>>&)>& addTheParts) {
    auto segments = segmentsFrom<Record>(rows.segments);
    if (auto* failed = failureOf(segments))
        return *failed;
    auto& read = std::get<std::vector<Segment<Record>>>(segments);
    if (auto failed = addRecords(read, rows.records, recordColumns, recordOf))
        return *failed;
    if (auto failed = addTheParts(read))
        return *failed;
    return std::move(read);
}

StoredValue maybe(const std::optional<std::int64_t>& value) {
    return value ? StoredValue(*value) : StoredValue();
}

} // namespace

ReadBack<SaleRecord> salesFrom(const HistoryRows& rows) {
    return assembled<SaleRecord>(
        rows, saleColumns.count, saleOf,
        [](std::vector<Segment<SaleRecord>>&) -> std::optional<std::string> {
            return std::nullopt;
        });
}

ReadBack<TradeRecord> tradesFrom(const HistoryRows& rows) {
    return assembled<TradeRecord>(
        rows, tradeColumns.count, tradeOf, [&](std::vector<Segment<TradeRecord>>& segments) {
            if (auto failed =
                    addParts<TradeRecord>(segments, rows.parts, assetColumns.count, addAsset))
                return failed;
            return addParts<TradeRecord>(segments, rows.names, nameColumns.count, addName);
        });
}

ReadBack<EventRecord> eventsFrom(const HistoryRows& rows) {
    return assembled<EventRecord>(
        rows, eventColumns.count, eventOf, [&](std::vector<Segment<EventRecord>>& segments) {
            return addParts<EventRecord>(segments, rows.parts, purchaseColumns.count, addPurchase);
        });
}

RecordRows rowsOf(bool settled, const SaleRecord& sale) {
    return {.record = {std::int64_t{settled}, sale.assetID, sale.marketName, sale.link,
                       sale.priceText, sale.timeText}};
}

RecordRows rowsOf(bool settled, const TradeRecord& trade) {
    RecordRows rows{.record = {std::int64_t{settled}, trade.tradeID, trade.timeInit}};
    std::int64_t number = 0;
    for (const GivenAssetRecord& asset : trade.given)
        rows.parts.push_back({number++, asset.newID, asset.earlierID, asset.classKey});
    number = 0;
    for (const ClassNameRecord& name : trade.names)
        rows.names.push_back({number++, name.classKey, name.marketName});
    return rows;
}

RecordRows rowsOf(bool settled, const EventRecord& event) {
    RecordRows rows{.record = {std::int64_t{settled}, event.listingID, event.purchaseID,
                               event.eventType, event.timeEvent}};
    std::int64_t number = 0;
    for (const auto* list : {&event.purchases, &event.strays})
        for (const PurchaseRecord& purchase : *list)
            rows.parts.push_back({number++, std::int64_t{list == &event.purchases},
                                  purchase.memberName, purchase.newID, purchase.amount,
                                  purchase.paidAmount, purchase.paidFee,
                                  maybe(purchase.soldSeconds), std::int64_t{purchase.soldNanos}});
    return rows;
}

} // namespace skinledger
