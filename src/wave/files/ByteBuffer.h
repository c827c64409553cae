#pragma once

#include <cstddef>
#include <memory>

namespace twinlace {

// Room for bytes that are read or made into it before they are used: not
// zeroed, since a short file would otherwise pay for zeroing a block sized
// for a long one.
class TByteBuffer {
public:
    explicit TByteBuffer(std::size_t size) : bytes_(std::make_unique_for_overwrite<unsigned char[]>(size)), size_(size) {}

    unsigned char* data() { return bytes_.get(); }
    const unsigned char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<unsigned char[]> bytes_;
    std::size_t size_;
};

}  // namespace twinlace
