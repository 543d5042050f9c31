// Growth by realloc: large blocks live in their own mappings, which the system extends in place.
#include "report/xlsx/byte_buffer.hpp"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace skinledger {

ByteBuffer::~ByteBuffer() {
    std::free(bytes_);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        std::free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void ByteBuffer::append(std::string_view bytes) {
    if (bytes.empty())
        return;
    std::memcpy(tail(bytes.size()), bytes.data(), bytes.size());
    size_ += bytes.size();
}

void ByteBuffer::shrinkToFit() {
    if (size_ == 0) {
        release();
        return;
    }
    if (size_ < capacity_)
        reallocate(size_);
}

void ByteBuffer::release() {
    std::free(std::exchange(bytes_, nullptr));
    size_ = 0;
    capacity_ = 0;
}

void ByteBuffer::grow(std::size_t atLeast) {
    std::size_t wanted = size_ + atLeast;
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_ + capacity_ / 2;
    reallocate(capacity < wanted ? wanted : capacity);
}

void ByteBuffer::reallocate(std::size_t capacity) {
    void* moved = std::realloc(bytes_, capacity);
    if (moved == nullptr)
        throw std::bad_alloc();
    bytes_ = static_cast<char*>(moved);
    capacity_ = capacity;
}

} // namespace skinledger
