// A ZIP archive written front to back to a sink: whole entries compressed in one call, entries
// compressed elsewhere, and entries streamed while they are written, whose sizes follow their data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "report/xlsx/byte_buffer.hpp"
#include "report/xlsx/chunked_deflate.hpp"

namespace skinledger {

struct ZipOptions {
    int level = 6; // DEFLATE level, 1 (fastest) to 9 (smallest)
    // Sizes and offsets at or beyond this take the ZIP64 form; only archives past 4 GiB need it.
    std::uint64_t zip64From = 0xFFFFFFFF;
};

// What the central directory needs to know of an entry already written.
struct ZipRecord {
    std::string name; // ASCII path inside the archive
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
    bool streamed = false; // sizes and CRC in a data descriptor after the data
};

struct ZipWriter {
    ByteSink sink;
    ZipOptions options;
    std::uint64_t offset = 0; // bytes handed to the sink so far
    std::vector<ZipRecord> records;
};

// Each returns the sink's failure, if any.
MaybeError writeZipEntry(ZipWriter& zip, std::string name, std::string_view bytes);
// An entry of raw DEFLATE data compressed elsewhere, in pieces to be written one after another.
MaybeError writeDeflatedEntry(ZipWriter& zip, std::string name, std::uint32_t crc,
                              std::uint64_t size, const std::vector<ByteBuffer>& pieces);
// A streamed entry: its local header, then its data, which its compressor hands to the same sink
// meanwhile, then its data descriptor with what the compressor counted. Readers take the sizes
// from the central directory, which has the ZIP64 form when they need it.
MaybeError beginStreamedEntry(ZipWriter& zip, std::string name);
MaybeError endStreamedEntry(ZipWriter& zip, const DeflateTotals& totals);
// The central directory and the end records.
MaybeError finishZip(ZipWriter& zip);

// Whole entries into an archive in memory, for callers that have them all at once.
struct ZipEntry {
    std::string name;
    ByteBuffer bytes; // uncompressed contents
};
std::vector<ByteBuffer> zipArchive(std::vector<ZipEntry> entries, const ZipOptions& options = {});

} // namespace skinledger
