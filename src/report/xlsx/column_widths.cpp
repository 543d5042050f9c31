// Display widths of cell texts and the column widths that fit them.
#include "report/xlsx/column_widths.hpp"

#include <algorithm>

#include "common/text/utf8.hpp"

namespace skinledger {

namespace {

// East Asian wide and full-width characters, and the emoji blocks.
bool isWide(char32_t code) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const Range& range : wide)
        if (code >= range.first && code <= range.last)
            return true;
    return false;
}

} // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++width;
            ++at;
            continue;
        }
        const Utf8Character decoded = decodeUtf8(text, at);
        width += decoded.length != 0 && isWide(decoded.code) ? 2 : 1;
        at += decoded.length == 0 ? 1 : decoded.length;
    }
    return width;
}

std::vector<double> ColumnFit::widths() const {
    // Two digits' room beside the text, as spreadsheet programs leave when fitting a column.
    constexpr double margin = 2;
    constexpr double widestColumn = 255;
    std::vector<double> result;
    for (std::size_t columns : widest)
        result.push_back(std::min(static_cast<double>(columns) + margin, widestColumn));
    return result;
}

} // namespace skinledger
