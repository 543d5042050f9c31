// Column widths fitted to the texts a column shows, in the width unit of spreadsheet programs
// (the width of a digit of the sheet's font).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skinledger {

// Columns a text takes: two for the wide characters of Chinese, Japanese and Korean and for
// emoji, one for any other character (a byte that is not UTF-8 included).
std::size_t displayWidth(std::string_view text);

// The widest text of each column, taken one text at a time.
struct ColumnFit {
    std::vector<std::size_t> widest; // display columns, by column from A

    explicit ColumnFit(std::size_t columns) : widest(columns, 0) {}
    // A text never takes more columns than it has bytes, so most texts of a long column are
    // passed over without being looked at.
    void fitText(std::uint32_t column, std::string_view text) {
        if (text.size() > widest[column])
            fitWidth(column, displayWidth(text));
    }
    void fitWidth(std::uint32_t column, std::size_t width) {
        if (width > widest[column])
            widest[column] = width;
    }
    // Each column's width with a margin, at most the widest a column can be.
    std::vector<double> widths() const;
};

} // namespace skinledger
