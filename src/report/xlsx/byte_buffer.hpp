// A growable byte buffer for the workbook's large parts: grown with realloc so that a part of
// hundreds of megabytes is extended in place instead of being copied at every doubling.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/result.hpp"

namespace skinledger {

class ByteBuffer {
public:
    ByteBuffer() = default;
    ByteBuffer(std::string_view bytes) { append(bytes); }
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    char* data() { return bytes_; }
    const char* data() const { return bytes_; }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {bytes_, size_}; }

    void append(std::string_view bytes);
    void append(char byte) {
        if (size_ == capacity_)
            grow(1);
        bytes_[size_++] = byte;
    }
    // Room for at least `count` more bytes at the end; `commit` then counts what was written.
    char* tail(std::size_t count) {
        if (capacity_ - size_ < count)
            grow(count);
        return bytes_ + size_;
    }
    void commit(std::size_t count) { size_ += count; }
    // Drops everything from `size` on.
    void truncate(std::size_t size) { size_ = size; }
    // Gives back the capacity beyond the contents.
    void shrinkToFit();
    // Frees the memory at once; the buffer is empty afterwards.
    void release();

private:
    void grow(std::size_t atLeast);
    void reallocate(std::size_t capacity);

    char* bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Where written bytes go, in order: a file, or memory; the failure, if any.
using ByteSink = std::function<MaybeError(std::string_view)>;

} // namespace skinledger
