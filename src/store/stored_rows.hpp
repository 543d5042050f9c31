// The rows of the store's tables and the records they hold, both ways. Reading back checks every
// value: a store that another program wrote, or a damaged one, may hold any type or value in any
// column, and no such row may become a record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.hpp"
#include "store/sqlite_database.hpp"

namespace skinledger {

using StoredRow = std::vector<StoredValue>;
using StoredRows = std::vector<StoredRow>;

// Each table's columns, in the order its rows are written and read.
struct TableColumns {
    const char* table;
    const char* columns;
    int count;
};
inline constexpr TableColumns segmentColumns = {"segments", "id, reaches_end, total", 3};
inline constexpr TableColumns saleColumns = {
    "buff_sales", "segment, position, settled, asset_id, market_name, link, price_text, time_text",
    8};
inline constexpr TableColumns tradeColumns = {"trades",
                                              "segment, position, settled, trade_id, time_init", 5};
inline constexpr TableColumns assetColumns = {
    "trade_assets", "segment, position, number, new_asset_id, asset_id, class_key", 6};
inline constexpr TableColumns nameColumns = {
    "trade_names", "segment, position, number, class_key, market_hash_name", 5};
inline constexpr TableColumns eventColumns = {
    "market_events", "segment, position, settled, listing_id, purchase_id, event_type, time_event",
    7};
inline constexpr TableColumns purchaseColumns = {
    "market_purchases",
    "segment, position, number, matched, member_name, new_id, amount, paid_amount, paid_fee, "
    "sold_seconds, sold_nanos",
    11};

// One history's rows as read back: its segments, newest first; its records by segment and
// position; the rows that belong to a record (a trade's given assets, an event's purchases) by
// segment, position and number; and a trade's market names the same way.
struct HistoryRows {
    StoredRows segments;
    StoredRows records;
    StoredRows parts;
    StoredRows names;
};

// The segments the rows describe, or what is wrong with them.
template <class Record> using ReadBack = OrFailure<std::vector<Segment<Record>>, std::string>;
ReadBack<SaleRecord> salesFrom(const HistoryRows& rows);
ReadBack<TradeRecord> tradesFrom(const HistoryRows& rows);
ReadBack<EventRecord> eventsFrom(const HistoryRows& rows);

// The rows that hold one record, for each of the tables it goes into, without the segment and
// position that every row starts with: the record's row from its settled mark on, its parts' rows
// from their numbers on.
struct RecordRows {
    StoredRow record;
    StoredRows parts;
    StoredRows names;
};
RecordRows rowsOf(bool settled, const SaleRecord& sale);
RecordRows rowsOf(bool settled, const TradeRecord& trade);
RecordRows rowsOf(bool settled, const EventRecord& event);

} // namespace skinledger
