/*
 * Computes an MD5 digest over bytes added in pieces, on the calling thread for small input and
 * otherwise on a second thread fed through two slots. The digest depends on byte order, which
 * holds because both sides take the slots in the same turn: 0, 1, 0 and so on. Finish drains the
 * slots and joins the thread before it takes the digest.
 */
#include "BackgroundMd5.h"

#include <utility>

namespace twinlace {
namespace {

// Below this, starting a thread costs more than the hash it would hide.
constexpr std::uint64_t BytesWorthAThread = 4 * 1024 * 1024;

}  // namespace

TBackgroundMd5::TBackgroundMd5(std::uint64_t expectedBytes) {
    if (expectedBytes >= BytesWorthAThread) hasher_ = std::thread([this] { HashPieces(); });
}

TBackgroundMd5::~TBackgroundMd5() {
    Stop();
}

void TBackgroundMd5::Add(const unsigned char* bytes, std::size_t count) {
    // Without a thread the caller feeds md5_ itself; with one, only HashPieces touches it until
    // the join.
    if (!hasher_.joinable()) return md5_.Add(bytes, count);
    TPiece& piece = pieces_[nextToFill_];
    {
        std::unique_lock lock(guard_);
        changed_.wait(lock, [&] { return !piece.waiting || failure_; });
        if (failure_) std::rethrow_exception(failure_);
    }
    // Copied outside the lock, so the hasher can mark the other piece done meanwhile.
    piece.bytes.assign(bytes, bytes + count);  // the hasher leaves a piece alone until it waits
    {
        const std::lock_guard lock(guard_);
        piece.waiting = true;
    }
    changed_.notify_all();
    nextToFill_ = 1 - nextToFill_;
}

void TBackgroundMd5::HashPieces() {
    for (std::size_t next = 0;; next = 1 - next) {
        TPiece& piece = pieces_[next];
        {
            std::unique_lock lock(guard_);
            changed_.wait(lock, [&] { return piece.waiting || finishing_; });
            if (!piece.waiting) return;  // finishing, and every piece hashed
        }
        try {
            md5_.Add(piece.bytes.data(), piece.bytes.size());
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

void TBackgroundMd5::Stop() {
    // Lets the destructor run after Finish, when the thread is already joined.
    if (!hasher_.joinable()) return;
    {
        const std::lock_guard lock(guard_);
        finishing_ = true;
    }
    changed_.notify_all();
    hasher_.join();
}

TMd5Digest TBackgroundMd5::Finish() {
    Stop();
    // Checked first, since after a failure md5_ lacks some of the bytes.
    if (failure_) std::rethrow_exception(failure_);
    return md5_.Finish();
}

}  // namespace twinlace
