// zlib's deflate on worker threads, one stream per worker, reset for every chunk.
#include "report/xlsx/chunked_deflate.hpp"

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>
#include <zlib.h>

#include "common/out_of_memory.hpp"

namespace skinledger {

namespace {

constexpr std::size_t dictionarySize = 32768; // DEFLATE's window
constexpr std::uint32_t crcPolynomial = 0xEDB88320;

// a times b modulo the CRC polynomial, both as reflected polynomials.
std::uint32_t multiplyModulo(std::uint32_t a, std::uint32_t b) {
    std::uint32_t product = 0;
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ crcPolynomial : b >> 1;
    }
    return product;
}

// x to the power of 8 times `bytes`, modulo the CRC polynomial: what appending that many bytes
// does to the first sequence's CRC.
std::uint32_t shiftFor(std::uint64_t bytes) {
    std::uint32_t power = 1u << 31;        // x^0
    std::uint32_t square = 1u << (31 - 8); // x^8, then x^16, x^32, ...
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1)
            power = multiplyModulo(square, power);
        square = multiplyModulo(square, square);
    }
    return power;
}

struct Stream {
    z_stream z{};
    explicit Stream(int level) {
        // Raw DEFLATE, as ZIP stores it.
        if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    ~Stream() { deflateEnd(&z); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

// Compresses the whole input into `out`; zlib counts in 32 bits, so the input goes in slices.
void compressInto(Stream& stream, std::string_view input, bool last, ByteBuffer& out) {
    z_stream& z = stream.z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    std::size_t left = input.size();
    for (;;) {
        const auto slice = static_cast<uInt>(std::min<std::size_t>(left, UINT_MAX));
        z.avail_in = slice;
        const bool lastSlice = slice == left;
        const int flush = !lastSlice ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        do {
            const std::size_t room = deflateBound(&z, z.avail_in) + 16;
            z.next_out = reinterpret_cast<Bytef*>(out.tail(room));
            z.avail_out = static_cast<uInt>(room);
            const int status = deflate(&z, flush);
            if (status == Z_STREAM_ERROR)
                throw std::bad_alloc();
            out.commit(room - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in != 0);
        left -= slice;
        if (lastSlice)
            return;
    }
}

void compressJob(std::unique_ptr<Stream>& stream, int level, const MatchLimits& limits,
                 const ChunkJob& job, ChunkResult& result) {
    try {
        if (!stream)
            stream = std::make_unique<Stream>(level);
        // A reset brings back the level's limits.
        deflateReset(&stream->z);
        if (limits.maxChain != 0)
            deflateTune(&stream->z, limits.goodLength, limits.maxLazy, limits.niceLength,
                        limits.maxChain);
        if (!job.dictionary.empty())
            deflateSetDictionary(&stream->z, reinterpret_cast<const Bytef*>(job.dictionary.data()),
                                 static_cast<uInt>(job.dictionary.size()));
        compressInto(*stream, job.input.view(), job.last, result.output);
        result.crc = crc32Of(job.input.view());
    } catch (const std::bad_alloc&) {
        result.failure = Error{.reason = outOfMemoryReason};
    } catch (const std::length_error&) {
        result.failure = Error{.reason = outOfMemoryReason};
    }
}

// The sink's failure; one that throws (memory running out as it forms its error) fails the same.
MaybeError handOver(const ByteSink& sink, std::string_view bytes) noexcept {
    try {
        return sink(bytes);
    } catch (const std::exception&) {
        return Error{.reason = outOfMemoryReason};
    }
}

} // namespace

std::uint32_t crc32Of(std::string_view bytes, std::uint32_t crc) {
    return static_cast<std::uint32_t>(
        crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::uint32_t crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t secondSize) {
    return multiplyModulo(shiftFor(secondSize), first) ^ second;
}

ByteBuffer deflateBytes(std::string_view bytes, int level, bool last) {
    Stream stream(level);
    ByteBuffer out;
    compressInto(stream, bytes, last, out);
    return out;
}

// Everything a worker needs is made here, so that a worker never allocates outside the
// compression, whose failure it hands on: a worker that threw would end the process.
ChunkedDeflate::ChunkedDeflate(ByteSink sink, int level, unsigned threads, MatchLimits limits)
    : sink_(std::move(sink)), level_(level), limits_(limits),
      maxInFlight_(4 * std::size_t{threads} + 2), done_(maxInFlight_) {
    // At most every chunk in flight and the one being filled come back as spares.
    spare_.reserve(maxInFlight_ + 1);
    threads_.reserve(threads);
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { work(); });
    } catch (...) {
        stopWorkers();
        throw;
    }
}

ChunkedDeflate::~ChunkedDeflate() {
    stopWorkers();
}

void ChunkedDeflate::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        stopping_ = true;
        // A chunk still being compressed must not reach a sink that may be gone.
        if (!totals_.failure)
            totals_.failure = Error{.reason = "stopped"};
    }
    jobReady_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

ByteBuffer ChunkedDeflate::add(ByteBuffer chunk) {
    submit(std::move(chunk), false);
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return {};
    ByteBuffer next = std::move(spare_.back());
    spare_.pop_back();
    return next;
}

DeflateTotals ChunkedDeflate::finish(ByteBuffer last) {
    submit(std::move(last), true);
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return writtenCount_ == submitted_; });
    spare_.clear();
    return totals_;
}

void ChunkedDeflate::submit(ByteBuffer chunk, bool last) {
    ChunkJob job{.sequence = 0, .input = std::move(chunk), .dictionary = dictionary_, .last = last};
    // The next chunk's dictionary: the last 32 KiB written, which may reach into earlier chunks.
    const std::string_view input = job.input.view();
    if (input.size() >= dictionarySize)
        dictionary_.assign(input.substr(input.size() - dictionarySize));
    else
        dictionary_ = (dictionary_ + std::string(input))
                          .substr(std::max(dictionary_.size() + input.size(), dictionarySize) -
                                  dictionarySize);
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return submitted_ - writtenCount_ < maxInFlight_; });
    job.sequence = submitted_;
    jobs_.push_back(std::move(job));
    // Counted once it is queued: a chunk that never was must not be waited for.
    ++submitted_;
    jobReady_.notify_one();
}

void ChunkedDeflate::work() {
    std::unique_ptr<Stream> stream;
    std::unique_lock lock(mutex_);
    for (;;) {
        jobReady_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;
        ChunkJob job = std::move(jobs_.front());
        jobs_.pop_front();
        // After a failure nothing more reaches the sink, so nothing more needs compressing.
        const bool failed = totals_.failure.has_value();
        lock.unlock();
        ChunkResult result;
        if (!failed)
            compressJob(stream, level_, limits_, job, result);
        result.input = std::move(job.input);
        lock.lock();
        done_[job.sequence % maxInFlight_] = std::move(result);
        if (!writing_)
            writeReady(lock);
    }
}

// Hands the compressed chunks that are next in order to the sink, one worker at a time, without
// holding the lock while the sink writes.
void ChunkedDeflate::writeReady(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    for (std::optional<ChunkResult>* next = &done_[writtenCount_ % maxInFlight_]; next->has_value();
         next = &done_[writtenCount_ % maxInFlight_]) {
        ChunkResult chunk = std::move(**next);
        next->reset();
        const bool failed = totals_.failure.has_value();
        lock.unlock();
        MaybeError failure = std::move(chunk.failure);
        if (!failed && !failure)
            failure = handOver(sink_, chunk.output.view());
        lock.lock();
        if (!totals_.failure)
            totals_.failure = std::move(failure);
        totals_.crc = crc32Combine(totals_.crc, chunk.crc, chunk.input.size());
        totals_.size += chunk.input.size();
        totals_.compressedSize += chunk.output.size();
        chunk.input.truncate(0);
        spare_.push_back(std::move(chunk.input));
        ++writtenCount_;
        written_.notify_all();
    }
    writing_ = false;
}

} // namespace skinledger
