// The workbook package of a million sales compressed and written by each DEFLATE candidate, all
// at level 6: libdeflate in our ZIP writer (what the program uses), zlib through libzip, and zlib
// in our ZIP writer as minizip would drive it. Wall and CPU time, file size and peak memory; the
// parts are built once, before any clock, and each run gets its own copy to compress. Peaks
// compare best with one candidate per process:
//   compression_bench --benchmark_filter=libdeflateOurZip   (likewise zlibLibzip, zlibOurZip)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>
#include <zip.h>
#include <zlib.h>

#include "report/safe_save.hpp"
#include "report/xlsx_writer.hpp"
#include "report/zip_archive.hpp"
#include "support/output_directory.hpp"
#include "support/peak_memory.hpp"
#include "support/sample_sales.hpp"

using namespace skinledger;

namespace {

constexpr std::size_t sales = 1000000;
constexpr int level = 6;

const std::vector<ZipEntry>& sampleParts() {
    static const std::vector<ZipEntry> parts = [] {
        Workbook book = sampleWorkbook(sales);
        return packageParts(book);
    }();
    return parts;
}

std::vector<ZipEntry> copyOf(const std::vector<ZipEntry>& parts) {
    std::vector<ZipEntry> copy;
    for (const ZipEntry& part : parts)
        copy.push_back({part.name, ByteBuffer(part.bytes.view())});
    return copy;
}

std::string outputPath() {
    return outputDirectory() + "/bench.xlsx";
}

void writeLibdeflateOurZip(std::vector<ZipEntry> parts) {
    ZipArchive archive = zipArchive(std::move(parts), ZipOptions{.level = level});
    if (saveReplacing(outputPath(), archive.pieces))
        std::abort();
}

void writeZlibLibzip(std::vector<ZipEntry> parts) {
    int error = 0;
    zip_t* archive = zip_open(outputPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr)
        std::abort();
    for (const ZipEntry& part : parts) {
        zip_source_t* source = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        if (source == nullptr)
            std::abort();
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), source, 0);
        if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                                  ZIP_CM_DEFLATE, level) != 0)
            std::abort();
    }
    // libzip compresses and writes everything here, from the buffers above.
    if (zip_close(archive) != 0)
        std::abort();
}

// Raw DEFLATE in one stream; zlib counts in 32 bits, so large parts go in slices.
ByteBuffer zlibDeflate(const ByteBuffer& input) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    const std::size_t bound = deflateBound(&stream, input.size());
    ByteBuffer output;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.next_out = reinterpret_cast<Bytef*>(output.tail(bound));
    std::size_t inLeft = input.size(), outLeft = bound;
    int status = Z_OK;
    while (status == Z_OK) {
        const auto inSlice = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
        const auto outSlice = static_cast<uInt>(std::min<std::size_t>(outLeft, UINT_MAX));
        stream.avail_in = inSlice;
        stream.avail_out = outSlice;
        status = deflate(&stream, inSlice == inLeft ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= inSlice - stream.avail_in;
        outLeft -= outSlice - stream.avail_out;
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        std::abort();
    output.commit(bound - outLeft);
    output.shrinkToFit();
    return output;
}

void writeZlibOurZip(std::vector<ZipEntry> parts) {
    std::vector<DeflatedEntry> deflated;
    for (ZipEntry& part : parts) {
        const auto crc = static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(part.bytes.data()), part.bytes.size()));
        deflated.push_back({std::move(part.name), crc, part.bytes.size(), zlibDeflate(part.bytes)});
        part.bytes.release();
    }
    ZipArchive archive = zipDeflated(std::move(deflated));
    if (saveReplacing(outputPath(), archive.pieces))
        std::abort();
}

// One compressed package per iteration; the figures of the last one.
void measure(benchmark::State& state, void (*write)(std::vector<ZipEntry>)) {
    const std::vector<ZipEntry>& parts = sampleParts();
    double peak = 0, before = 0, partsSize = 0;
    for (const ZipEntry& part : parts)
        partsSize += static_cast<double>(part.bytes.size());
    for (auto _ : state) {
        state.PauseTiming();
        clearOutput();
        std::vector<ZipEntry> copy = copyOf(parts);
        before = residentMegabytes();
        resetPeak();
        state.ResumeTiming();
        write(std::move(copy));
        state.PauseTiming();
        peak = peakMegabytes();
        state.ResumeTiming();
    }
    state.counters["partsMB"] = partsSize / 1e6;
    state.counters["fileMB"] = static_cast<double>(onlyFileSize()) / 1e6;
    state.counters["peakMB"] = peak;
    state.counters["peakAboveStartMB"] = peak - before;
    state.SetBytesProcessed(static_cast<std::int64_t>(partsSize) * state.iterations());
}

void libdeflateOurZip(benchmark::State& state) {
    measure(state, writeLibdeflateOurZip);
}

void zlibLibzip(benchmark::State& state) {
    measure(state, writeZlibLibzip);
}

void zlibOurZip(benchmark::State& state) {
    measure(state, writeZlibOurZip);
}

BENCHMARK(libdeflateOurZip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(zlibLibzip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(zlibOurZip)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
