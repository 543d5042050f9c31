// A ZIP archive built in memory from whole entries, each compressed with DEFLATE in one call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/byte_buffer.hpp"

namespace skinledger {

struct ZipEntry {
    std::string name; // ASCII path inside the archive
    ByteBuffer bytes; // uncompressed contents
};

struct ZipOptions {
    int level = 6; // DEFLATE level, 1 (fastest) to 12 (smallest)
    // Sizes and offsets at or beyond this take the ZIP64 form; only archives past 4 GiB need it.
    std::uint64_t zip64From = 0xFFFFFFFF;
};

// The archive as consecutive pieces, to be written to a file one after another.
struct ZipArchive {
    std::vector<ByteBuffer> pieces;
};

// An entry whose bytes are already compressed as raw DEFLATE data.
struct DeflatedEntry {
    std::string name;
    std::uint32_t crc = 0;  // CRC-32 of the uncompressed contents
    std::uint64_t size = 0; // uncompressed
    ByteBuffer compressed;
};

// Compresses the entries in order with libdeflate; each entry's uncompressed bytes are freed once
// compressed, so only one large part is held twice at any moment.
ZipArchive zipArchive(std::vector<ZipEntry> entries, const ZipOptions& options = {});
// Frames entries compressed by any DEFLATE encoder; `options.level` plays no part.
ZipArchive zipDeflated(std::vector<DeflatedEntry> entries, const ZipOptions& options = {});

} // namespace skinledger
