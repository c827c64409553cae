/*
 * Hands out one channel's samples as consecutive byte ranges, from a mapping when there is one and
 * otherwise through a buffer filled by plain reads.
 */
#include "ChannelSource.h"

#include "Messages.h"
#include "WaveError.h"

namespace twinlace {
namespace {

std::int64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

TChannelSource::TChannelSource(const std::filesystem::path& path, std::int64_t dataPosition, std::uint64_t dataBytes,
                               TAccess access)
    : path_(path), position_(dataPosition), end_(dataPosition + static_cast<std::int64_t>(dataBytes)) {
    if (access == TAccess::MapWherePossible) mapped_ = TMappedFile::Open(path_, position_, end_);
    if (mapped_) return;
    file_.emplace(path_);
    // Later reads run on from here without another seek.
    file_->Seek(position_);
    buffer_.resize(BlockBytes);
}

const unsigned char* TChannelSource::Next(std::size_t bytes) {
    // Checked before position_ moves, so a refused request leaves it unchanged. The first test
    // also keeps a read within buffer_.
    if (bytes > BlockBytes || position_ + static_cast<std::int64_t>(bytes) > end_)
        throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
    const std::int64_t at = position_;
    position_ += static_cast<std::int64_t>(bytes);
    if (mapped_) return mapped_->At(at, bytes);
    file_->ReadExactly(buffer_.data(), bytes);
    return buffer_.data();
}

bool TChannelSource::HasShrunk() const {
    // An unreadable size arrives as -1 and so counts as shrunk.
    return FileSize(path_) < end_;
}

}  // namespace twinlace
