// Local headers, DEFLATE data, central directory and end records; ZIP64 only where sizes need it.
#include "report/zip_archive.hpp"

#include <libdeflate.h>
#include <memory>
#include <new>

namespace skinledger {

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t centralHeaderSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::uint16_t zip64ExtraId = 0x0001;
constexpr std::uint16_t deflated = 8;
constexpr std::uint16_t plainVersion = 20;
constexpr std::uint16_t zip64Version = 45;
// 1980-01-01 00:00, the earliest DOS date: the parts carry no meaningful time of their own.
constexpr std::uint16_t dosTime = 0;
constexpr std::uint16_t dosDate = (1 << 5) | 1;
constexpr std::uint32_t overflow32 = 0xFFFFFFFF;
constexpr std::uint16_t overflow16 = 0xFFFF;

void put16(ByteBuffer& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void put32(ByteBuffer& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

void put64(ByteBuffer& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// What the central directory needs to know of an entry already written.
struct EntryRecord {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

struct Limits {
    std::uint64_t zip64From;
    bool large(std::uint64_t value) const { return value >= zip64From; }
    std::uint32_t field32(std::uint64_t value) const {
        return large(value) ? overflow32 : static_cast<std::uint32_t>(value);
    }
};

ByteBuffer deflate(libdeflate_compressor* compressor, const ByteBuffer& input) {
    ByteBuffer output;
    std::size_t bound = libdeflate_deflate_compress_bound(compressor, input.size());
    std::size_t written = libdeflate_deflate_compress(compressor, input.data(), input.size(),
                                                      output.tail(bound), bound);
    // The bound always suffices; a zero here means the library broke its own promise.
    if (written == 0)
        throw std::bad_alloc();
    output.commit(written);
    output.shrinkToFit();
    return output;
}

ByteBuffer localHeader(const EntryRecord& entry, const Limits& limits) {
    bool sizes64 = limits.large(entry.size) || limits.large(entry.compressedSize);
    ByteBuffer out;
    put32(out, localHeaderSignature);
    put16(out, sizes64 ? zip64Version : plainVersion);
    put16(out, 0);
    put16(out, deflated);
    put16(out, dosTime);
    put16(out, dosDate);
    put32(out, entry.crc);
    put32(out, sizes64 ? overflow32 : static_cast<std::uint32_t>(entry.compressedSize));
    put32(out, sizes64 ? overflow32 : static_cast<std::uint32_t>(entry.size));
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, sizes64 ? 20 : 0);
    out.append(entry.name);
    if (sizes64) {
        put16(out, zip64ExtraId);
        put16(out, 16);
        put64(out, entry.size);
        put64(out, entry.compressedSize);
    }
    return out;
}

void centralHeader(ByteBuffer& out, const EntryRecord& entry, const Limits& limits) {
    // The ZIP64 extra field holds, in this order, exactly the values too large for their field.
    ByteBuffer extra;
    for (std::uint64_t value : {entry.size, entry.compressedSize, entry.offset})
        if (limits.large(value))
            put64(extra, value);
    bool zip64 = extra.size() > 0;
    put32(out, centralHeaderSignature);
    put16(out, zip64 ? zip64Version : plainVersion);
    put16(out, zip64 ? zip64Version : plainVersion);
    put16(out, 0);
    put16(out, deflated);
    put16(out, dosTime);
    put16(out, dosDate);
    put32(out, entry.crc);
    put32(out, limits.field32(entry.compressedSize));
    put32(out, limits.field32(entry.size));
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, static_cast<std::uint16_t>(zip64 ? extra.size() + 4 : 0));
    put16(out, 0); // comment
    put16(out, 0); // disk
    put16(out, 0); // internal attributes
    put32(out, 0); // external attributes
    put32(out, limits.field32(entry.offset));
    out.append(entry.name);
    if (zip64) {
        put16(out, zip64ExtraId);
        put16(out, static_cast<std::uint16_t>(extra.size()));
        out.append(extra.view());
    }
}

void endRecords(ByteBuffer& out, std::uint64_t count, std::uint64_t directoryOffset,
                std::uint64_t directorySize, const Limits& limits) {
    bool zip64 =
        limits.large(directoryOffset) || limits.large(directorySize) || count >= overflow16;
    if (zip64) {
        std::uint64_t zip64EndOffset = directoryOffset + directorySize;
        put32(out, zip64EndSignature);
        put64(out, 44); // size of the rest of this record
        put16(out, zip64Version);
        put16(out, zip64Version);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, directorySize);
        put64(out, directoryOffset);
        put32(out, zip64LocatorSignature);
        put32(out, 0);
        put64(out, zip64EndOffset);
        put32(out, 1);
    }
    std::uint16_t count16 = count >= overflow16 ? overflow16 : static_cast<std::uint16_t>(count);
    put32(out, endSignature);
    put16(out, 0);
    put16(out, 0);
    put16(out, count16);
    put16(out, count16);
    put32(out, limits.field32(directorySize));
    put32(out, limits.field32(directoryOffset));
    put16(out, 0); // comment
}

} // namespace

ZipArchive zipArchive(std::vector<ZipEntry> entries, const ZipOptions& options) {
    Compressor compressor(libdeflate_alloc_compressor(options.level));
    if (!compressor)
        throw std::bad_alloc();
    std::vector<DeflatedEntry> deflated;
    deflated.reserve(entries.size());
    for (ZipEntry& entry : entries) {
        const std::uint32_t crc = libdeflate_crc32(0, entry.bytes.data(), entry.bytes.size());
        deflated.push_back({std::move(entry.name), crc, entry.bytes.size(),
                            deflate(compressor.get(), entry.bytes)});
        entry.bytes.release();
    }
    return zipDeflated(std::move(deflated), options);
}

ZipArchive zipDeflated(std::vector<DeflatedEntry> entries, const ZipOptions& options) {
    const Limits limits{options.zip64From};
    ZipArchive archive;
    std::vector<EntryRecord> records;
    std::uint64_t offset = 0;
    for (DeflatedEntry& entry : entries) {
        EntryRecord record{std::move(entry.name), entry.crc, entry.compressed.size(), entry.size,
                           offset};
        ByteBuffer header = localHeader(record, limits);
        offset += header.size() + entry.compressed.size();
        archive.pieces.push_back(std::move(header));
        archive.pieces.push_back(std::move(entry.compressed));
        records.push_back(std::move(record));
    }
    ByteBuffer directory;
    for (const EntryRecord& record : records)
        centralHeader(directory, record, limits);
    std::uint64_t directorySize = directory.size();
    endRecords(directory, records.size(), offset, directorySize, limits);
    archive.pieces.push_back(std::move(directory));
    return archive;
}

} // namespace skinledger
