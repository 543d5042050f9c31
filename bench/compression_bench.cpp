// The streaming compressors that could write the million-sale workbook's two large parts, the
// sheet and the shared strings, fed in 1 MiB chunks as the writer produces them: zlib in chunks on
// worker threads the pigz way, at plain levels and at level 6 with the workbook's match limits
// (what the program uses), zlib as one stream on one thread, ISA-L's
// igzip at its levels, and, for reference, libdeflate over each whole part, which cannot end a
// chunk without ending the stream. Wall and CPU time and compressed size; the parts are made once,
// before any clock, by unzipping the writer's own workbook.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "report/xlsx/chunked_deflate.hpp"
#include "support/sample_sales.hpp"

using namespace skinledger;

namespace {

constexpr std::size_t sales = 1000000;
constexpr std::size_t chunk = 1u << 20;

std::uint32_t little(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::string inflated(std::string_view data, std::size_t size) {
    std::string out(size, '\0');
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        std::abort();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END)
        std::abort();
    inflateEnd(&z);
    return out;
}

// The sheet and the shared strings part of our workbook, read back through its central directory.
const std::vector<std::string>& sampleParts() {
    static const std::vector<std::string> parts = [] {
        std::string archive;
        if (writeSampleWorkbook(sales, [&archive](std::string_view bytes) {
                archive.append(bytes);
                return MaybeError();
            }))
            std::abort();
        const std::size_t end = archive.size() - 22;
        std::size_t at = little(archive, end + 16, 4);
        std::vector<std::string> large;
        for (std::uint32_t n = little(archive, end + 10, 2); n > 0; --n) {
            const std::size_t nameLength = little(archive, at + 28, 2);
            const std::size_t local = little(archive, at + 42, 4);
            const std::size_t dataAt =
                local + 30 + little(archive, local + 26, 2) + little(archive, local + 28, 2);
            const std::size_t size = little(archive, at + 24, 4);
            if (size > chunk)
                large.push_back(inflated(
                    std::string_view(archive).substr(dataAt, little(archive, at + 20, 4)), size));
            at += 46 + nameLength + little(archive, at + 30, 2) + little(archive, at + 32, 2);
        }
        return large;
    }();
    return parts;
}

std::uint64_t chunkedZlib(const std::string& part, int level, unsigned threads,
                          MatchLimits limits = {}) {
    std::uint64_t written = 0;
    ChunkedDeflate deflate(
        [&written](std::string_view bytes) {
            written += bytes.size();
            return MaybeError();
        },
        level, threads, limits);
    for (std::size_t at = 0; at < part.size(); at += chunk)
        deflate.add(ByteBuffer(std::string_view(part).substr(at, chunk)));
    return deflate.finish({}).compressedSize;
}

std::uint64_t streamZlib(const std::string& part, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    std::vector<unsigned char> out(2 * chunk);
    std::uint64_t written = 0;
    for (std::size_t at = 0; at < part.size(); at += chunk) {
        const std::size_t size = std::min(chunk, part.size() - at);
        const bool last = at + size == part.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.data() + at));
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            written += out.size() - z.avail_out;
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return written;
}

std::uint64_t streamIsal(const std::string& part, int level) {
    isal_zstream z;
    isal_deflate_init(&z);
    std::vector<std::uint8_t> levelBuffer(ISAL_DEF_LVL3_DEFAULT);
    z.level = static_cast<std::uint32_t>(level);
    z.level_buf = levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(levelBuffer.size());
    std::vector<std::uint8_t> out(2 * chunk);
    std::uint64_t written = 0;
    for (std::size_t at = 0; at < part.size(); at += chunk) {
        const std::size_t size = std::min(chunk, part.size() - at);
        z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(part.data() + at));
        z.avail_in = static_cast<std::uint32_t>(size);
        z.end_of_stream = at + size == part.size();
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<std::uint32_t>(out.size());
            if (isal_deflate(&z) != COMP_OK)
                std::abort();
            written += out.size() - z.avail_out;
        } while (z.avail_in != 0 || z.avail_out == 0 ||
                 (z.end_of_stream && z.internal_state.state != ZSTATE_END));
    }
    return written;
}

std::uint64_t wholeLibdeflate(const std::string& part, int level) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    std::vector<char> out(libdeflate_deflate_compress_bound(compressor, part.size()));
    const std::size_t written =
        libdeflate_deflate_compress(compressor, part.data(), part.size(), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return written;
}

template <class Compress> void measure(benchmark::State& state, Compress compress) {
    const std::vector<std::string>& parts = sampleParts();
    std::uint64_t compressed = 0, size = 0;
    for (auto _ : state) {
        compressed = 0;
        for (const std::string& part : parts)
            compressed += compress(part);
    }
    for (const std::string& part : parts)
        size += part.size();
    state.counters["partsMB"] = static_cast<double>(size) / 1e6;
    state.counters["compressedMB"] = static_cast<double>(compressed) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
}

void zlibChunked(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const auto threads = static_cast<unsigned>(state.range(1));
    measure(state, [&](const std::string& part) { return chunkedZlib(part, level, threads); });
}

// Level 6 with the workbook's match limits, as the program compresses.
void zlibChunkedTuned(benchmark::State& state) {
    const auto threads = static_cast<unsigned>(state.range(0));
    measure(state, [&](const std::string& part) {
        return chunkedZlib(part, 6, threads, workbookMatchLimits);
    });
}

void zlibOneStream(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    measure(state, [&](const std::string& part) { return streamZlib(part, level); });
}

void isalOneStream(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    measure(state, [&](const std::string& part) { return streamIsal(part, level); });
}

void libdeflateWhole(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    measure(state, [&](const std::string& part) { return wholeLibdeflate(part, level); });
}

BENCHMARK(zlibChunked)
    ->ArgsProduct({{1, 5, 6}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(zlibChunkedTuned)
    ->DenseRange(1, 2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(zlibOneStream)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(isalOneStream)
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(libdeflateWhole)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
