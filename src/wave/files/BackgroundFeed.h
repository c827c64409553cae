#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace twinlace {

// Bytes given in pieces, consumed on a thread of its own while the caller
// reads and writes the next piece: a hash or a measurement is slower than the
// copy, and a second core hides the rest under it. Each piece is copied, so
// the caller may reuse its buffer at once; a third piece waits until the
// first is consumed. Fewer bytes than a thread is worth are consumed in place.
class TBackgroundFeed {
public:
    using TConsume = std::function<void(const unsigned char* bytes, std::size_t count)>;
    TBackgroundFeed(std::uint64_t expectedBytes, TConsume consume);
    ~TBackgroundFeed();
    TBackgroundFeed(const TBackgroundFeed&) = delete;
    TBackgroundFeed& operator=(const TBackgroundFeed&) = delete;

    void Add(const unsigned char* bytes, std::size_t count);
    // Once every piece is consumed; a failure of the consumer is thrown here
    // (or by the next Add). The feed is spent.
    void Finish();

private:
    void ConsumePieces();
    void Stop();

    TConsume consume_;
    std::mutex guard_;
    std::condition_variable changed_;
    struct TPiece {
        std::vector<unsigned char> bytes;
        bool waiting = false;  // copied in, not consumed yet
    };
    TPiece pieces_[2];
    std::size_t nextToFill_ = 0;
    bool finishing_ = false;
    std::exception_ptr failure_;
    std::thread consumer_;
};

}  // namespace twinlace
