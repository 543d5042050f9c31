// Local headers, DEFLATE data, data descriptors, central directory and end records; ZIP64 only
// where sizes need it.
#include "report/xlsx/zip_archive.hpp"

namespace skinledger {

namespace {

constexpr std::uint32_t localHeaderSignature = 0x04034b50;
constexpr std::uint32_t descriptorSignature = 0x08074b50;
constexpr std::uint16_t sizesAfterData = 1 << 3;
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

struct Limits {
    std::uint64_t zip64From;
    bool large(std::uint64_t value) const { return value >= zip64From; }
    std::uint32_t field32(std::uint64_t value) const {
        return large(value) ? overflow32 : static_cast<std::uint32_t>(value);
    }
};

ByteBuffer localHeader(const ZipRecord& entry, const Limits& limits) {
    bool sizes64 = limits.large(entry.size) || limits.large(entry.compressedSize);
    ByteBuffer out;
    put32(out, localHeaderSignature);
    put16(out, sizes64 ? zip64Version : plainVersion);
    put16(out, entry.streamed ? sizesAfterData : 0);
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

void centralHeader(ByteBuffer& out, const ZipRecord& entry, const Limits& limits) {
    // The ZIP64 extra field holds, in this order, exactly the values too large for their field.
    ByteBuffer extra;
    for (std::uint64_t value : {entry.size, entry.compressedSize, entry.offset})
        if (limits.large(value))
            put64(extra, value);
    bool zip64 = extra.size() > 0;
    put32(out, centralHeaderSignature);
    put16(out, zip64 ? zip64Version : plainVersion);
    put16(out, zip64 ? zip64Version : plainVersion);
    put16(out, entry.streamed ? sizesAfterData : 0);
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

MaybeError emit(ZipWriter& zip, std::string_view bytes) {
    zip.offset += bytes.size();
    return zip.sink(bytes);
}

// The sizes after a streamed entry's data: eight bytes each once either needs it.
ByteBuffer dataDescriptor(const ZipRecord& entry, const Limits& limits) {
    ByteBuffer out;
    put32(out, descriptorSignature);
    put32(out, entry.crc);
    if (limits.large(entry.size) || limits.large(entry.compressedSize)) {
        put64(out, entry.compressedSize);
        put64(out, entry.size);
    } else {
        put32(out, static_cast<std::uint32_t>(entry.compressedSize));
        put32(out, static_cast<std::uint32_t>(entry.size));
    }
    return out;
}

} // namespace

MaybeError writeZipEntry(ZipWriter& zip, std::string name, std::string_view bytes) {
    std::vector<ByteBuffer> pieces;
    pieces.push_back(deflateBytes(bytes, zip.options.level));
    return writeDeflatedEntry(zip, std::move(name), crc32Of(bytes), bytes.size(), pieces);
}

MaybeError writeDeflatedEntry(ZipWriter& zip, std::string name, std::uint32_t crc,
                              std::uint64_t size, const std::vector<ByteBuffer>& pieces) {
    ZipRecord record{.name = std::move(name), .crc = crc, .size = size, .offset = zip.offset};
    for (const ByteBuffer& piece : pieces)
        record.compressedSize += piece.size();
    const Limits limits{zip.options.zip64From};
    MaybeError failure = emit(zip, localHeader(record, limits).view());
    for (const ByteBuffer& piece : pieces)
        if (!failure)
            failure = emit(zip, piece.view());
    zip.records.push_back(std::move(record));
    return failure;
}

MaybeError beginStreamedEntry(ZipWriter& zip, std::string name) {
    ZipRecord record{.name = std::move(name), .offset = zip.offset, .streamed = true};
    MaybeError failure = emit(zip, localHeader(record, Limits{zip.options.zip64From}).view());
    zip.records.push_back(std::move(record));
    return failure;
}

MaybeError endStreamedEntry(ZipWriter& zip, const DeflateTotals& totals) {
    ZipRecord& record = zip.records.back();
    record.crc = totals.crc;
    record.size = totals.size;
    record.compressedSize = totals.compressedSize;
    zip.offset += totals.compressedSize;
    return emit(zip, dataDescriptor(record, Limits{zip.options.zip64From}).view());
}

MaybeError finishZip(ZipWriter& zip) {
    const Limits limits{zip.options.zip64From};
    ByteBuffer directory;
    for (const ZipRecord& record : zip.records)
        centralHeader(directory, record, limits);
    const std::uint64_t directorySize = directory.size();
    endRecords(directory, zip.records.size(), zip.offset, directorySize, limits);
    return emit(zip, directory.view());
}

std::vector<ByteBuffer> zipArchive(std::vector<ZipEntry> entries, const ZipOptions& options) {
    std::vector<ByteBuffer> pieces;
    ZipWriter zip{.sink =
                      [&pieces](std::string_view bytes) {
                          pieces.emplace_back(bytes);
                          return MaybeError();
                      },
                  .options = options};
    // Memory takes every piece: nothing can fail.
    for (ZipEntry& entry : entries) {
        (void)writeZipEntry(zip, std::move(entry.name), entry.bytes.view());
        entry.bytes.release();
    }
    (void)finishZip(zip);
    return pieces;
}

} // namespace skinledger
