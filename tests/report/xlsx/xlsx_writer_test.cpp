// The workbook writer: cells as a spreadsheet reader sees them, shared strings, escaping, limits.
#include "report/xlsx/xlsx_writer.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "support/child_process.hpp"
#include "support/error_text.hpp"
#include "support/workbook_reader.hpp"

namespace skinledger {

namespace {

constexpr SheetRange wholeSheet{{0, 0}, {maxSheetRows - 1, maxSheetColumns - 1}};

// A workbook whose archive collects in memory; small chunks, so that even these few cells pass
// through the compressor's workers in several pieces.
struct Book {
    std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
    Workbook book;
};

Book newBook(SheetRange range = wholeSheet, WorkbookOptions options = {.chunk = 64}) {
    Book book;
    book.book = newWorkbook(
        [bytes = book.bytes](std::string_view more) {
            bytes->append(more);
            return MaybeError();
        },
        range, options);
    return book;
}

std::string saveBook(Book& book, const TempDir& dir) {
    std::string path = dir.file("book.xlsx");
    EXPECT_EQ(errorText(finishWorkbook(book.book)), "");
    writeTextFile(path, *book.bytes);
    return path;
}

std::string escaped(std::string_view text) {
    ByteBuffer out;
    escapeCellText(out, text);
    return std::string(out.view());
}

TEST(XlsxWriter, EveryCellReadsBackAsWritten) {
    struct Case {
        std::string text; // as written; read back unchanged unless `readBack` says otherwise
        std::string readBack;
    };
    const Case texts[] = {
        {"plain", ""},
        {"", ""},
        {"AK-47 | 红线 (久经沙场)", ""},
        {"  blanks around  ", ""},
        {"\ttab first", ""},
        {"line\nbreak\r\nwindows\r", ""},
        {"a & b < c > d \"quoted\" 'single'", ""},
        {std::string("nul\0bell\x07 esc\x1b", 14), ""},
        {"literal _x0041_ and _X004a_ and _x12_", ""},
        {"emoji \xF0\x9F\x94\xAB and U+FFFE \xEF\xBF\xBE", ""},
        {"bad \xFF byte \xC0\xAF overlong",
         "bad \xEF\xBF\xBD byte \xEF\xBF\xBD\xEF\xBF\xBD overlong"},
    };
    const double numbers[] = {80.21, 100, -3.16, 0, 1e21, 1e-7, 0.30000000000000004, -1e300};

    Book book = newBook();
    std::uint32_t row = 0;
    for (const Case& c : texts)
        ASSERT_TRUE(writeText(book.book, {row++, 0}, c.text));
    for (double number : numbers)
        ASSERT_TRUE(writeNumber(book.book, {row++, 1}, number));
    TempDir dir;
    WorkbookContents contents = readWorkbook(saveBook(book, dir));

    ASSERT_EQ(contents.error, "");
    EXPECT_EQ(contents.sheetNames, std::vector<std::string>{"Sheet1"});
    ASSERT_EQ(contents.cells.size(), std::size(texts) + std::size(numbers));
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        const WorkbookCell& cell = contents.cells[i];
        EXPECT_EQ(cell.ref, "A" + std::to_string(i + 1));
        EXPECT_EQ(cell.kind, WorkbookCell::Kind::text) << cell.ref;
        const Case& c = texts[i];
        EXPECT_EQ(cell.text, c.readBack.empty() ? c.text : c.readBack) << cell.ref;
    }
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        const WorkbookCell& cell = contents.cells[std::size(texts) + i];
        EXPECT_EQ(cell.ref, "B" + std::to_string(std::size(texts) + i + 1));
        EXPECT_EQ(cell.kind, WorkbookCell::Kind::number) << cell.ref;
        EXPECT_EQ(cell.number, numbers[i]) << cell.ref;
    }
}

// A "_x" and four hex digits before a character that is itself written as an escape: the escape's
// "_" must not close the text's "_xHHHH" into an escape on reading back.
TEST(XlsxWriter, TextsThatWouldCloseIntoAnEscapeReadBackAsWritten) {
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"_x0041\r", "_x005F_x0041_x000D_"},
        {"_x0041\x01", "_x005F_x0041_x0001_"},
        {"_x0041\xEF\xBF\xBE", "_x005F_x0041_xFFFE_"},
        {"a_xBEEF\r\r", "a_x005F_xBEEF_x000D__x000D_"},
        {"_x0041_x0042\x1f", "_x005F_x0041_x005F_x0042_x001F_"},
        {"_x0041\t", "_x0041\t"},                     // a tab is written as it is
        {"_x0041\xEF\xBF\xBD", "_x0041\xEF\xBF\xBD"}, // and so is U+FFFD
        {"_x004\r", "_x004_x000D_"},                  // three digits make no escape
        {"_x0041", "_x0041"},
    };
    Book book = newBook();
    std::uint32_t row = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(escaped(c.text), c.stored) << c.text;
        ASSERT_TRUE(writeText(book.book, {row++, 0}, c.text));
    }
    TempDir dir;
    WorkbookContents contents = readWorkbook(saveBook(book, dir));
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.cells.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(contents.cells[i].text, cases[i].text) << contents.cells[i].ref;
}

TEST(XlsxWriter, SharedStringsInFirstWriteOrderOnceEach) {
    Book book = newBook({{0, 0}, {2, 2}});
    const char* rows[][3] = {
        {"名称", "", " x"},
        {"名称", "y\n", ""},
        {"", " x", "z"},
    };
    for (std::uint32_t r = 0; r < 3; ++r)
        for (std::uint32_t c = 0; c < 3; ++c)
            ASSERT_TRUE(writeText(book.book, {r, c}, rows[r][c]));
    TempDir dir;
    std::vector<PackagePart> parts = readPackageParts(saveBook(book, dir));

    std::string strings = partBytes(parts, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find("count=\"9\" uniqueCount=\"5\""), std::string::npos) << strings;
    std::string items = strings.substr(strings.find("<si>"));
    EXPECT_EQ(items, "<si><t>名称</t></si>"
                     "<si><t></t></si>"
                     "<si><t xml:space=\"preserve\"> x</t></si>"
                     "<si><t xml:space=\"preserve\">y\n</t></si>"
                     "<si><t>z</t></si>"
                     "</sst>");
    std::string sheet = partBytes(parts, "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<dimension ref=\"A1:C3\""), std::string::npos);
    EXPECT_NE(sheet.find("<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"s\"><v>2</v>"
                         "</c><c r=\"C3\" t=\"s\"><v>4</v></c></row>"),
              std::string::npos)
        << sheet;
}

TEST(XlsxWriter, NumbersAreUntypedPlainNumerals) {
    Book book = newBook();
    const double numbers[] = {80.21, 100, 1e21, 1e-7, -14.09, 1.291304347826087e21};
    for (std::uint32_t c = 0; c < std::size(numbers); ++c)
        writeNumber(book.book, {1, c}, numbers[c]);
    TempDir dir;
    std::string sheet =
        partBytes(readPackageParts(saveBook(book, dir)), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<row r=\"2\"><c r=\"A2\"><v>80.21</v></c><c r=\"B2\"><v>100</v></c>"
                         "<c r=\"C2\"><v>1000000000000000000000</v></c>"
                         "<c r=\"D2\"><v>0.0000001</v></c><c r=\"E2\"><v>-14.09</v></c>"
                         "<c r=\"F2\"><v>1291304347826087000000</v></c></row>"),
              std::string::npos)
        << sheet;
    EXPECT_EQ(sheet.find(" s=\""), std::string::npos) << "no cell carries a style";
}

TEST(XlsxWriter, EscapesForXmlAndSpreadsheetMl) {
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case cases[] = {
        {"a&b<c>d\"e'", "a&amp;b&lt;c&gt;d\"e'"},
        {std::string("\0\x01\x1f", 3), "_x0000__x0001__x001F_"},
        {"cr\r", "cr_x000D_"},
        {"tab\tlf\n", "tab\tlf\n"},
        {"_x0041_", "_x005F_x0041_"},
        {"_xabcd_ _xABCG_ _x41_", "_x005F_xabcd_ _xABCG_ _x41_"},
        {"\xEF\xBF\xBF", "_xFFFF_"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate is not UTF-8
        {"\xE4\xB8", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // cut short
        {"\x7f", "\x7f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped(c.text), c.stored) << c.text;
}

TEST(XlsxWriter, CutsTextsAtTheCellLimitOnCharacterBoundaries) {
    EXPECT_EQ(escaped(std::string(maxCellTextUnits + 5, 'a')), std::string(maxCellTextUnits, 'a'));
    std::string emoji = "\xF0\x9F\x94\xAB"; // two UTF-16 units
    std::string text = std::string(maxCellTextUnits - 1, 'a') + emoji;
    EXPECT_EQ(escaped(text), std::string(maxCellTextUnits - 1, 'a'));
    std::string chinese = "红";
    text = std::string(maxCellTextUnits - 1, 'a') + chinese + chinese;
    EXPECT_EQ(escaped(text), std::string(maxCellTextUnits - 1, 'a') + chinese);
}

TEST(XlsxWriter, RefusesCellsOutOfOrderOrOutsideItsRange) {
    Book book = newBook({{2, 1}, {maxSheetRows - 1, maxSheetColumns - 1}});
    ASSERT_TRUE(writeNumber(book.book, {2, 3}, 1));
    std::size_t before = book.book.sheet.size();
    EXPECT_FALSE(writeNumber(book.book, {2, 3}, 2)) << "the same cell again";
    EXPECT_FALSE(writeNumber(book.book, {2, 2}, 2)) << "left of the last cell";
    EXPECT_FALSE(writeText(book.book, {1, 9}, "x")) << "an earlier row";
    EXPECT_FALSE(writeNumber(book.book, {maxSheetRows, 5}, 2)) << "below row 1048576";
    EXPECT_FALSE(writeText(book.book, {3, maxSheetColumns}, "x")) << "right of XFD";
    EXPECT_FALSE(writeText(book.book, {3, 0}, "x")) << "left of the range";
    EXPECT_EQ(book.book.sheet.size(), before);
    EXPECT_EQ(book.book.strings.references, 0u);

    EXPECT_TRUE(writeNumber(book.book, {3, 1}, 4)) << "the range's first column, a row below";
    EXPECT_TRUE(writeNumber(book.book, {maxSheetRows - 1, maxSheetColumns - 1}, 3));
    TempDir dir;
    std::string sheet =
        partBytes(readPackageParts(saveBook(book, dir)), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<dimension ref=\"B3:XFD1048576\""), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"B4\"><v>4</v></c>"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"XFD1048576\"><v>3</v></c>"), std::string::npos);
}

// The range is written before the first row, as it was declared.
TEST(XlsxWriter, DimensionIsTheDeclaredRange) {
    struct Case {
        SheetRange range;
        std::string ref;
    };
    const Case cases[] = {
        {{{0, 0}, {0, 0}}, "A1"},
        {wholeSheet, "A1:XFD1048576"},
        {{{maxSheetRows - 2, maxSheetColumns - 2}, {maxSheetRows - 1, maxSheetColumns - 1}},
         "XFC1048575:XFD1048576"},
        {{{maxSheetRows - 1, maxSheetColumns - 1}, {maxSheetRows - 1, maxSheetColumns - 1}},
         "XFD1048576"},
        {{{0, 25}, {9, 26}}, "Z1:AA10"},
    };
    for (const Case& c : cases) {
        Book book = newBook(c.range);
        ASSERT_TRUE(writeNumber(book.book, c.range.last, 1));
        TempDir dir;
        const std::string sheet =
            partBytes(readPackageParts(saveBook(book, dir)), "xl/worksheets/sheet1.xml");
        EXPECT_NE(sheet.find("<dimension ref=\"" + c.ref + "\"/>"), std::string::npos) << c.ref;
    }
}

// Wherever the archive stops being taken, the first failure comes back at the end.
TEST(XlsxWriter, ASinkThatFailsIsReportedAtTheEnd) {
    for (int failingCall : {1, 3, 6, 7, 9, 30}) {
        int calls = 0;
        Workbook book = newWorkbook(
            [&calls, failingCall](std::string_view) {
                return ++calls >= failingCall ? MaybeError(Error{.reason = "Disk full"})
                                              : MaybeError();
            },
            wholeSheet, {.chunk = 64});
        for (std::uint32_t row = 0; row < 20; ++row) {
            writeText(book, {row, 0}, "text " + std::to_string(row));
            writeNumber(book, {row, 1}, row);
        }
        EXPECT_EQ(errorText(finishWorkbook(book)), "Disk full") << failingCall;
    }
}

// Every size and offset in ZIP64 form: the streamed sheet's data descriptor too.
TEST(XlsxWriter, ReadsBackWithEverySizeInZip64Form) {
    Book book = newBook(wholeSheet, {.chunk = 64, .zip64From = 0});
    ASSERT_TRUE(writeText(book.book, {0, 0}, "名称"));
    ASSERT_TRUE(writeNumber(book.book, {0, 1}, 80.21));
    TempDir dir;
    WorkbookContents contents = readWorkbook(saveBook(book, dir));
    ASSERT_EQ(contents.error, "");
    ASSERT_EQ(contents.cells.size(), 2u);
    EXPECT_EQ(contents.cells[0].text, "名称");
    EXPECT_EQ(contents.cells[1].number, 80.21);
}

TEST(XlsxWriter, EmptyWorkbookIsValid) {
    Book book = newBook({});
    TempDir dir;
    std::string path = saveBook(book, dir);
    WorkbookContents contents = readWorkbook(path);
    EXPECT_EQ(contents.error, "");
    EXPECT_EQ(contents.sheetNames, std::vector<std::string>{"Sheet1"});
    EXPECT_TRUE(contents.cells.empty());
    std::vector<std::string> names;
    for (const PackagePart& part : readPackageParts(path))
        names.push_back(part.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                        "xl/_rels/workbook.xml.rels", "xl/styles.xml",
                                        "xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}));
}

} // namespace

} // namespace skinledger
