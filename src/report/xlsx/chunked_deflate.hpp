// DEFLATE for parts written a piece at a time: chunks are compressed on worker threads while the
// next ones are written, the way pigz does it (each chunk primed with the 32 KiB before it and
// closed with a sync flush), and the compressed bytes go to their destination in order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "report/xlsx/byte_buffer.hpp"

namespace skinledger {

std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc = 0);
// The CRC-32 of two byte sequences one after the other, from theirs and the second one's length.
std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize);

// Raw DEFLATE data of `bytes` in one go; `last` ends it with a final block, otherwise with a sync
// flush, so that blocks compressed on their own may follow.
ByteBuffer deflateBytes(std::string_view bytes, int level, bool last = true);

// zlib's limits of the match search (deflateTune); all zero keeps those of the level.
struct MatchLimits {
    int goodLength = 0; // a match this long cuts the search for the next one to a quarter
    int maxLazy = 0;    // a match this long is taken without looking one byte further
    int niceLength = 0; // a match this long ends the search
    int maxChain = 0;   // hash chain entries looked at, at most
};
// The workbook's: lazy matching as at level 6 with a longer lazy match and a shorter chain.
// Measured on the million-sale profit workbook's two large parts: 43 % less time than level 6 and
// 1.4 % smaller; the rows repeat one another so closely that longer chains find nothing better.
inline constexpr MatchLimits workbookMatchLimits{8, 64, 128, 24};

struct DeflateTotals {
    std::uint32_t crc = 0; // of the uncompressed bytes
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    MaybeError failure; // the first failure of the sink or of the compressor
};

// One chunk on its way through a worker.
struct ChunkJob {
    std::uint64_t sequence = 0;
    ByteBuffer input;
    std::string dictionary; // the 32 KiB written before the chunk
    bool last = false;
};
struct ChunkResult {
    ByteBuffer input; // kept to be filled again
    ByteBuffer output;
    std::uint32_t crc = 0;
    MaybeError failure;
};

class ChunkedDeflate {
public:
    // `level` 1 (fastest) to 9 (smallest), as zlib counts; `threads` at least 1.
    ChunkedDeflate(ByteSink sink, int level, unsigned threads, MatchLimits limits = {});
    // Drops what is not compressed yet and waits for the workers.
    ~ChunkedDeflate();
    ChunkedDeflate(const ChunkedDeflate&) = delete;
    ChunkedDeflate& operator=(const ChunkedDeflate&) = delete;

    // Hands the next chunk over and returns an empty buffer to fill next. Waits while the workers
    // are a few chunks behind, so that memory stays bounded whatever the part's size.
    ByteBuffer add(ByteBuffer chunk);
    // Compresses the last chunk as the final block, waits until every chunk is with the sink and
    // gives the totals. Nothing may be added afterwards.
    DeflateTotals finish(ByteBuffer last);

private:
    void submit(ByteBuffer chunk, bool last);
    void stopWorkers();
    void work();
    void writeReady(std::unique_lock<std::mutex>& lock);

    ByteSink sink_;
    int level_;
    MatchLimits limits_;
    std::size_t maxInFlight_;
    std::string dictionary_; // main thread only
    std::mutex mutex_;
    std::condition_variable jobReady_;
    std::condition_variable written_;
    std::deque<ChunkJob> jobs_;
    std::vector<std::optional<ChunkResult>> done_; // by sequence, modulo the chunks in flight
    std::vector<ByteBuffer> spare_;
    std::uint64_t submitted_ = 0;
    std::uint64_t writtenCount_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    DeflateTotals totals_;
    std::vector<std::thread> threads_;
};

} // namespace skinledger
