// Chunked DEFLATE: whatever the chunks and workers, the pieces form one stream that inflates to
// the input, with its CRC and sizes; a failing sink stops the writing and is reported.
#include "report/xlsx/chunked_deflate.hpp"
#include "support/error_text.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

namespace skinledger {

namespace {

std::string inflatedRaw(const std::string& compressed) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    int status = Z_OK;
    char buffer[4096];
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END) << "the stream ends with a final block, and only there";
    EXPECT_EQ(z.avail_in, 0u) << "nothing after the final block";
    inflateEnd(&z);
    return out;
}

// Text that repeats at distances beyond one chunk, so that chunks lean on their dictionaries.
std::string sampleText(std::size_t size) {
    std::string text;
    for (int n = 0; text.size() < size; ++n)
        text += "<row r=\"" + std::to_string(n % 700) + "\"><c t=\"s\"><v>" +
                std::to_string(n * 7919 % 1000) + "</v></c></row>";
    text.resize(size);
    return text;
}

TEST(ChunkedDeflate, PiecesInflateToTheInputWithItsCrcAndSizes) {
    struct Case {
        const char* what;
        std::vector<std::size_t> chunks; // sizes, the last one given to finish
        unsigned threads;
        int level;
    };
    const Case cases[] = {
        {"nothing at all", {0}, 1, 6},
        {"one final chunk", {5000}, 2, 6},
        {"chunks smaller than the window", {100, 1, 7000, 0, 3}, 3, 1},
        {"chunks larger than the window", {70000, 40000, 100000, 20}, 2, 9},
        {"many small chunks on many workers", std::vector<std::size_t>(200, 333), 4, 6},
        {"empty chunks between", {0, 50000, 0, 0, 10}, 2, 5},
    };
    for (const Case& c : cases) {
        std::size_t total = 0;
        for (std::size_t size : c.chunks)
            total += size;
        const std::string input = sampleText(total);
        std::string compressed;
        ChunkedDeflate deflate(
            [&compressed](std::string_view bytes) {
                compressed.append(bytes);
                return MaybeError();
            },
            c.level, c.threads);
        std::size_t at = 0;
        for (std::size_t i = 0; i + 1 < c.chunks.size(); at += c.chunks[i++])
            deflate.add(ByteBuffer(std::string_view(input).substr(at, c.chunks[i])));
        const DeflateTotals totals = deflate.finish(ByteBuffer(std::string_view(input).substr(at)));
        EXPECT_EQ(errorText(totals.failure), "") << c.what;
        EXPECT_EQ(inflatedRaw(compressed), input) << c.what;
        EXPECT_EQ(totals.crc, crc32Of(input)) << c.what;
        EXPECT_EQ(totals.size, input.size()) << c.what;
        EXPECT_EQ(totals.compressedSize, compressed.size()) << c.what;
    }
}

TEST(ChunkedDeflate, AFailingSinkIsReportedAndWrittenToNoMore) {
    int calls = 0;
    ChunkedDeflate deflate(
        [&calls](std::string_view) {
            return ++calls == 2 ? MaybeError(Error{.reason = "No space left on device"})
                                : MaybeError();
        },
        6, 2);
    for (int i = 0; i < 20; ++i)
        deflate.add(ByteBuffer(sampleText(1000)));
    const DeflateTotals totals = deflate.finish({});
    EXPECT_EQ(errorText(totals.failure), "No space left on device");
    EXPECT_EQ(calls, 2);
}

// A part whose start is known last: compressed on its own, ended by a sync flush and put before
// the rest, it makes one stream; the CRCs combine to the whole part's.
TEST(ChunkedDeflate, AStartCompressedLaterGoesBeforeTheRest) {
    const std::string start = "<sst count=\"3\">";
    const std::string rest = sampleText(90000) + "</sst>";
    std::string compressed;
    ChunkedDeflate deflate(
        [&compressed](std::string_view bytes) {
            compressed.append(bytes);
            return MaybeError();
        },
        6, 1);
    deflate.add(ByteBuffer(std::string_view(rest).substr(0, 40000)));
    const DeflateTotals totals = deflate.finish(ByteBuffer(std::string_view(rest).substr(40000)));
    const ByteBuffer head = deflateBytes(start, 6, false);
    EXPECT_EQ(inflatedRaw(std::string(head.view()) + compressed), start + rest);
    EXPECT_EQ(crc32Combine(crc32Of(start), totals.crc, totals.size), crc32Of(start + rest));
}

TEST(Crc32, CombinesAsOneSequence) {
    const std::string text = sampleText(100000);
    for (std::size_t split : {0u, 1u, 4u, 31u, 32768u, 99999u, 100000u}) {
        const std::string_view first = std::string_view(text).substr(0, split);
        const std::string_view second = std::string_view(text).substr(split);
        EXPECT_EQ(crc32Combine(crc32Of(first), crc32Of(second), second.size()), crc32Of(text))
            << split;
    }
    EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u) << "the check value of CRC-32";
}

} // namespace

} // namespace skinledger
