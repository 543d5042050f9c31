// The collected tables: what the history stages record and the report follows, sale by sale. A
// run collects up to a million sales and several million ids, so the texts are kept in arenas and
// found through open-addressing hash tables rather than as a string and a heap node each. An
// emptied table keeps its room, as a vector does; assigning an empty table hands it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/sheet_limits.hpp"
#include "common/tables/text_arena.hpp"
#include "common/tables/text_keys.hpp"

namespace skinledger {

// A BUFF sale as the tables hold it: views of the texts that its list keeps.
struct BuffItemView {
    std::string_view assetID;
    double buffPrice = 0;
    std::string_view marketName;
    std::string_view tradeTime;
    std::string_view buffLink;
};

// One BUFF sale as read from a page.
struct BuffItem {
    std::string assetID;
    double buffPrice = 0;
    std::string marketName;
    std::string tradeTime;
    std::string buffLink;
    bool operator==(const BuffItem&) const = default;
    operator BuffItemView() const { return {assetID, buffPrice, marketName, tradeTime, buffLink}; }
};

// The sales in the order appended: a sale's asset id, time and link one after another in one
// arena; its market name, which repeats from sale to sale, kept once for all the sales that show
// it.
class BuffItemList {
public:
    void push_back(const BuffItem& item);
    BuffItemView operator[](std::size_t n) const;
    std::size_t size() const { return sales_.size(); }
    bool empty() const { return sales_.empty(); }
    void clear();

    class Iterator {
    public:
        Iterator(const BuffItemList& list, std::size_t at) : list_(&list), at_(at) {}
        BuffItemView operator*() const { return (*list_)[at_]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const BuffItemList* list_;
        std::size_t at_;
    };
    Iterator begin() const { return {*this, 0}; }
    Iterator end() const { return {*this, size()}; }

private:
    struct Sale {
        TextArena::Place texts; // asset id, time, link
        std::uint32_t assetIDLength = 0;
        std::uint32_t tradeTimeLength = 0;
        std::uint32_t buffLinkLength = 0;
        std::uint32_t marketName = 0; // number in names_
        double buffPrice = 0;
    };
    TextArena texts_;
    TextKeys names_;
    std::vector<Sale> sales_;
};

// A text for each text key, or a number for each. The empty key is never an entry: see setEntry.
struct TextTable {
    std::size_t size() const { return entries.size(); }
    bool empty() const { return size() == 0; }
    bool contains(std::string_view key) const { return entries.find(key) != TextKeys::absent; }
    void clear() { entries.clear(); }
    bool operator==(const TextTable& other) const;
    // `table[key] = value` is setEntry(table, key, value); an entry is never read this way.
    struct Assignment {
        TextTable& table;
        std::string_view key;
        void operator=(std::string_view value) const;
    };
    Assignment operator[](std::string_view key) { return {*this, key}; }

    TextKeys entries; // each key's value is its tail
};

struct RealTable {
    std::size_t size() const { return keys.size(); }
    bool empty() const { return size() == 0; }
    bool contains(std::string_view key) const { return keys.find(key) != TextKeys::absent; }
    void clear();
    struct Assignment {
        RealTable& table;
        std::string_view key;
        void operator=(double value) const;
    };
    Assignment operator[](std::string_view key) { return {*this, key}; }

    TextKeys keys;
    std::vector<double> values; // by the key's number
};

struct Tables {
    BuffItemList buffItems;
    TextTable tradedAssets;   // asset id after a trade -> asset id before it
    TextTable assetClasses;   // either asset id -> class key "classid:instanceid"
    TextTable classNames;     // class key -> English market hash name
    RealTable purchasePrices; // new asset id of a market purchase -> price paid, currency units
    std::int64_t purchaseTotal = 0; // cents
};

// An empty id is never a key. A trade asset or a purchase that Steam lists without an id would
// otherwise link every sale without one (BUFF shows none for some) to a purchase it never had.

// Sets the key's value; an entry under the empty key is left out.
void setEntry(TextTable& table, std::string_view key, std::string_view value);
void setEntry(RealTable& table, std::string_view key, double value);
// Starts loading where the key's look-up begins: a table of many entries is read at random, and
// look-ups started together wait for memory together.
void prefetchEntry(const TextTable& table, std::string_view key);
void prefetchEntry(const RealTable& table, std::string_view key);
// The value at a key, or "" / 0 when absent or empty; never inserts. The text stays valid until
// the table is next changed.
std::string_view valueOrDefault(const TextTable& table, std::string_view key);
double valueOrDefault(const RealTable& table, std::string_view key);

} // namespace skinledger
