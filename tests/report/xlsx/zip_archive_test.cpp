// The ZIP writer: archives that an independent reader (Python's zipfile) opens and checks.
#include "report/xlsx/zip_archive.hpp"

#include <gtest/gtest.h>

#include "report/safe_save.hpp"
#include "support/child_process.hpp"
#include "support/workbook_reader.hpp"

namespace skinledger {

namespace {

struct Content {
    const char* name;
    std::string bytes;
};

std::vector<Content> contents() {
    std::string repetitive;
    for (int i = 0; i < 5000; ++i)
        repetitive += "<row r=\"" + std::to_string(i) + "\"/>";
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    return {{"empty", ""}, {"dir/repetitive.xml", repetitive}, {"binary", binary}};
}

std::string writeArchive(const TempDir& dir, const ZipOptions& options) {
    std::vector<ZipEntry> entries;
    for (const Content& content : contents())
        entries.push_back({content.name, ByteBuffer(content.bytes)});
    std::string path = dir.file("archive.zip");
    EXPECT_FALSE(saveReplacing(path, zipArchive(std::move(entries), options)));
    return path;
}

TEST(ZipArchive, ReaderGetsEveryEntryBackInOrder) {
    struct Case {
        const char* what;
        ZipOptions options;
    };
    const Case cases[] = {
        {"plain", {}},
        {"fastest level", {.level = 1}},
        {"every size and offset in ZIP64 form", {.zip64From = 0}},
        {"some values in ZIP64 form", {.zip64From = 200}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<PackagePart> parts = readPackageParts(writeArchive(dir, c.options));
        std::vector<Content> expected = contents();
        ASSERT_EQ(parts.size(), expected.size()) << c.what;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].name, expected[i].name) << c.what;
            EXPECT_EQ(parts[i].bytes, expected[i].bytes) << c.what << ": " << expected[i].name;
        }
    }
}

TEST(ZipArchive, CompressesRepetitiveXml) {
    TempDir dir;
    std::string path = writeArchive(dir, {});
    std::size_t raw = 0;
    for (const Content& content : contents())
        raw += content.bytes.size();
    EXPECT_LT(readTextFile(path).size(), raw / 5);
}

} // namespace

} // namespace skinledger
