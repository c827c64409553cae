/*
 * Hands pieces of bytes to a callback, either directly in Add or through two slots that a second
 * thread empties. Add and ConsumePieces both start at slot 0 and switch slots after each piece, so
 * the callback gets the pieces in the order they were added. A slot's waiting flag, changed under
 * the mutex, says which side may touch its bytes.
 */
#include "BackgroundFeed.h"

#include <utility>

namespace twinlace {
namespace {

// Below this, starting a thread costs more than the work it would hide.
constexpr std::uint64_t BytesWorthAThread = 4 * 1024 * 1024;

}  // namespace

TBackgroundFeed::TBackgroundFeed(std::uint64_t expectedBytes, TConsume consume) : consume_(std::move(consume)) {
    if (expectedBytes >= BytesWorthAThread) consumer_ = std::thread([this] { ConsumePieces(); });
}

TBackgroundFeed::~TBackgroundFeed() {
    Stop();
}

void TBackgroundFeed::Add(const unsigned char* bytes, std::size_t count) {
    if (!consumer_.joinable()) return consume_(bytes, count);
    TPiece& piece = pieces_[nextToFill_];
    {
        std::unique_lock lock(guard_);
        // A failure has to end this wait too: the consumer thread returns after one, so a piece
        // still waiting in the other slot would never be cleared.
        changed_.wait(lock, [&] { return !piece.waiting || failure_; });
        if (failure_) std::rethrow_exception(failure_);
    }
    piece.bytes.assign(bytes, bytes + count);  // the consumer leaves a piece alone until it waits
    {
        const std::lock_guard lock(guard_);
        piece.waiting = true;
    }
    changed_.notify_all();
    nextToFill_ = 1 - nextToFill_;
}

void TBackgroundFeed::ConsumePieces() {
    for (std::size_t next = 0;; next = 1 - next) {
        TPiece& piece = pieces_[next];
        {
            std::unique_lock lock(guard_);
            changed_.wait(lock, [&] { return piece.waiting || finishing_; });
            // Testing the piece rather than finishing_ lets one filled just before Stop still be
            // consumed.
            if (!piece.waiting) return;  // finishing, and every piece consumed
        }
        try {
            consume_(piece.bytes.data(), piece.bytes.size());
        } catch (...) {
            const std::lock_guard lock(guard_);
            failure_ = std::current_exception();
            piece.waiting = false;
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(guard_);
            piece.waiting = false;
        }
        changed_.notify_all();
    }
}

void TBackgroundFeed::Stop() {
    if (!consumer_.joinable()) return;
    {
        const std::lock_guard lock(guard_);
        finishing_ = true;
    }
    changed_.notify_all();
    consumer_.join();
}

void TBackgroundFeed::Finish() {
    Stop();
    // Needs no lock, as Stop has joined the thread that sets it.
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace twinlace
