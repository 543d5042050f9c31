// The history store's rows read back into records: any values of any type in any column, as a
// store that another program wrote or a damaged one may hold. Rows either become segments or are
// refused, never anything between; segments that are taken are written as rows again and read
// back the same, the parts that the comparison of records leaves out included.
//
// The input: a byte for the history, then rows, each a byte for its table (segments, records,
// parts, names), a byte for its count of values, and the values, each a byte for its type (null,
// integer, real, text, blob) and its bytes (eight for a number, a length byte and as many bytes for
// a text or a blob).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "store/stored_rows.hpp"

using namespace skinledger;

namespace {

struct Input {
    std::string_view bytes;
    std::uint8_t byte() {
        if (bytes.empty())
            return 0;
        const auto value = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return value;
    }
    std::uint64_t eight() {
        std::uint64_t value = 0;
        for (int n = 0; n < 8; ++n)
            value = value << 8 | byte();
        return value;
    }
    std::string text() {
        const std::size_t length = std::min<std::size_t>(byte(), bytes.size());
        std::string read(bytes.substr(0, length));
        bytes.remove_prefix(length);
        return read;
    }
};

StoredValue valueFrom(Input& input) {
    switch (input.byte() % 5) {
    case 1:
        return static_cast<std::int64_t>(input.eight());
    case 2: {
        const std::uint64_t bits = input.eight();
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    case 3:
        return input.text();
    case 4:
        return Blob{input.text()};
    default:
        return std::monostate{};
    }
}

HistoryRows rowsFrom(Input& input) {
    HistoryRows rows;
    while (!input.bytes.empty()) {
        StoredRows* tables[] = {&rows.segments, &rows.records, &rows.parts, &rows.names};
        StoredRows& table = *tables[input.byte() % 4];
        StoredRow row;
        for (int count = input.byte() % 12; count > 0; --count)
            row.push_back(valueFrom(input));
        table.push_back(std::move(row));
    }
    return rows;
}

StoredRow prefixed(StoredRow row, std::int64_t segment, std::int64_t position) {
    row.insert(row.begin(), {StoredValue(segment), StoredValue(position)});
    return row;
}

// The segments written as the store writes them.
template <class Record> HistoryRows rowsOfSegments(const std::vector<Segment<Record>>& segments) {
    HistoryRows rows;
    for (const Segment<Record>& segment : segments) {
        const StoredValue total = segment.total ? StoredValue(*segment.total) : StoredValue();
        rows.segments.push_back({segment.id, std::int64_t{segment.reachesEnd}, total});
        for (std::size_t n = 0; n < segment.records.size(); ++n) {
            const auto position = static_cast<std::int64_t>(n);
            const RecordRows written = rowsOf(segment.settled[n], segment.records[n]);
            rows.records.push_back(prefixed(written.record, segment.id, position));
            for (const StoredRow& part : written.parts)
                rows.parts.push_back(prefixed(part, segment.id, position));
            for (const StoredRow& name : written.names)
                rows.names.push_back(prefixed(name, segment.id, position));
        }
    }
    return rows;
}

bool sameWhole(const SaleRecord& a, const SaleRecord& b) {
    return a == b;
}
bool sameWhole(const TradeRecord& a, const TradeRecord& b) {
    return a == b && a.names == b.names;
}
bool sameWhole(const EventRecord& a, const EventRecord& b) {
    return a == b && a.strays == b.strays;
}

template <class Record>
void checkReadBack(const ReadBack<Record>& read,
                   ReadBack<Record> (*readAgain)(const HistoryRows&)) {
    const auto* segments = std::get_if<std::vector<Segment<Record>>>(&read);
    if (segments == nullptr)
        return;
    for (const Segment<Record>& segment : *segments)
        if (segment.records.size() != segment.settled.size() || segment.id < 1)
            std::abort();
    const ReadBack<Record> again = readAgain(rowsOfSegments(*segments));
    const auto* second = std::get_if<std::vector<Segment<Record>>>(&again);
    if (second == nullptr || second->size() != segments->size())
        std::abort();
    for (std::size_t s = 0; s < segments->size(); ++s) {
        const Segment<Record>& a = (*segments)[s];
        const Segment<Record>& b = (*second)[s];
        if (a.id != b.id || a.settled != b.settled || a.reachesEnd != b.reachesEnd ||
            a.total != b.total || a.records.size() != b.records.size())
            std::abort();
        for (std::size_t n = 0; n < a.records.size(); ++n)
            if (!sameWhole(a.records[n], b.records[n]))
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input{std::string_view(reinterpret_cast<const char*>(data), size)};
    const int kind = input.byte() % 3;
    const HistoryRows rows = rowsFrom(input);
    if (kind == 0)
        checkReadBack(salesFrom(rows), salesFrom);
    else if (kind == 1)
        checkReadBack(tradesFrom(rows), tradesFrom);
    else
        checkReadBack(eventsFrom(rows), eventsFrom);
    return 0;
}
