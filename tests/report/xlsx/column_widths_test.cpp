// Display widths of texts and the widths fitted to a column's texts.
#include "report/xlsx/column_widths.hpp"

#include <gtest/gtest.h>

namespace skinledger {

namespace {

TEST(ColumnWidths, WideCharactersTakeTwoColumns) {
    struct Case {
        std::string text;
        std::size_t width;
    };
    const Case cases[] = {
        {"", 0},
        {"2024-03-28 21:14:05", 19},
        {"名称", 4},
        {"AK-47 | 红线 (久经沙场)", 23},
        {"M4A4 | 龍王 (Dragon King)", 25},
        {"（全角）", 8},
        {"한국어", 6},
        {"émigré", 6},
        {"\xF0\x9F\x94\xAB", 2}, // an emoji
        {"bad \xFF byte", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(displayWidth(c.text), c.width) << c.text;
}

TEST(ColumnWidths, EachColumnFitsItsWidestTextWithAMargin) {
    ColumnFit fit(3);
    fit.fitText(0, "名称");
    fit.fitText(0, "AK-47 | 红线 (久经沙场)");
    fit.fitText(0, "short");
    fit.fitText(1, "2024-03-28 21:14:05");
    // more bytes than columns: looked at, and narrower than what is there
    fit.fitText(1, "二西莫夫二西莫夫");
    EXPECT_EQ(fit.widths(), (std::vector<double>{25, 21, 2}));
    fit.fitText(2, std::string(1000, 'x'));
    EXPECT_EQ(fit.widths()[2], 255);
}

} // namespace

} // namespace skinledger
