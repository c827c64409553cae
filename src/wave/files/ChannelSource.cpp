/*
 * Serves a byte range of one file as consecutive blocks, all read into the same buffer. The
 * constructor checks the file's length and state and seeks to the range, and each Next then
 * continues where the last one stopped.
 */
#include "ChannelSource.h"

#include "Messages.h"
#include "WaveError.h"

#include <algorithm>

namespace twinlace {

// The buffer is the smaller of a block and the data: 100,000 bytes with a 262,144-byte block get a
// 100,000-byte buffer and no read-ahead hint.
TChannelSource::TChannelSource(const std::filesystem::path& path, std::int64_t dataPosition, std::uint64_t dataBytes,
                               std::size_t blockBytes, const std::optional<TFileState>& planned)
    : path_(path), position_(dataPosition), end_(dataPosition + static_cast<std::int64_t>(dataBytes)), file_(path),
      buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, dataBytes))), planned_(planned) {
    // Refused before any output is made, when it can be seen at once.
    if (file_.Length() < end_) throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
    ThrowIfChanged();
    file_.Seek(position_);
    // Samples read in one go need no reading ahead.
    if (static_cast<std::uint64_t>(end_ - position_) > buffer_.size()) file_.AdviseSequential(position_, end_ - position_);
}

const unsigned char* TChannelSource::Next(std::size_t bytes) {
    // The file may go on past end_, so the read alone would not stop there.
    if (bytes > buffer_.size() || position_ + static_cast<std::int64_t>(bytes) > end_)
        throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
    file_.ReadExactly(buffer_.data(), bytes);
    position_ += static_cast<std::int64_t>(bytes);
    return buffer_.data();
}

void TChannelSource::ThrowIfChanged() const {
    if (planned_ && file_.State() != *planned_) throw TChangedWhileRead(messages::ChangedWhileRead(path_));
}

}  // namespace twinlace
