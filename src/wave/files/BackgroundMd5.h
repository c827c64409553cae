#pragma once

#include "Md5.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace twinlace {

// MD5 of bytes given in pieces, hashed on a thread of its own while the
// caller reads and writes the next piece: the hash is the slowest step of a
// copy, and a second core hides the rest under it. Each piece is copied, so
// the caller may reuse its buffer at once; a third piece waits until the
// first is hashed. Fewer bytes than a thread is worth are hashed in place.
class TBackgroundMd5 {
public:
    explicit TBackgroundMd5(std::uint64_t expectedBytes);
    ~TBackgroundMd5();
    TBackgroundMd5(const TBackgroundMd5&) = delete;
    TBackgroundMd5& operator=(const TBackgroundMd5&) = delete;

    void Add(const unsigned char* bytes, std::size_t count);
    // The digest of everything added; the object is spent.
    TMd5Digest Finish();

private:
    void HashPieces();
    void Stop();

    TMd5 md5_;
    std::mutex guard_;
    std::condition_variable changed_;
    struct TPiece {
        std::vector<unsigned char> bytes;
        bool waiting = false;  // copied in, not hashed yet
    };
    TPiece pieces_[2];
    std::size_t nextToFill_ = 0;
    bool finishing_ = false;
    std::exception_ptr failure_;
    std::thread hasher_;
};

}  // namespace twinlace
