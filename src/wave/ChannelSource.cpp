#include "ChannelSource.h"

#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace twinlace {
namespace {

// Bytes mapped at a time per channel: several blocks, few enough pages that
// the memory a combine holds stays small.
constexpr std::size_t WindowBytes = 2 * 1024 * 1024;

std::int64_t FileSize(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

}  // namespace

TChannelSource::TChannelSource(const std::filesystem::path& path, std::int64_t dataPosition, std::uint64_t dataBytes,
                               TAccess access)
    : path_(path), position_(dataPosition), end_(dataPosition + static_cast<std::int64_t>(dataBytes)) {
#ifndef _WIN32
    if (access == TAccess::MapWherePossible) {
        descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) throw TWaveError(messages::CannotOpen(path_));
        struct stat status {};
        const bool sized = ::fstat(descriptor_, &status) == 0;
        const std::string reason = sized ? std::string(messages::FileEndedEarly) : std::strerror(errno);
        if (!sized || status.st_size < end_) {
            ::close(descriptor_);
            throw TWaveError(messages::CannotRead(path_, reason));
        }
        // A file that cannot be mapped (some special file systems) is read instead.
        try {
            if (end_ > position_) MapWindowAt(position_, 1);
            return;
        } catch (const TWaveError&) {
            ::close(std::exchange(descriptor_, -1));
        }
    }
#else
    (void)access;
#endif
    file_.emplace(path_);
    file_->Seek(position_);
    buffer_.resize(BlockBytes);
}

TChannelSource::~TChannelSource() {
#ifndef _WIN32
    Unmap();
    if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

const unsigned char* TChannelSource::Next(std::size_t bytes) {
    if (bytes > BlockBytes || position_ + static_cast<std::int64_t>(bytes) > end_)
        throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
    if (!IsMapped()) {
        file_->ReadExactly(buffer_.data(), bytes);
        position_ += static_cast<std::int64_t>(bytes);
        return buffer_.data();
    }
    if (position_ + static_cast<std::int64_t>(bytes) > windowStart_ + static_cast<std::int64_t>(windowBytes_))
        MapWindowAt(position_, bytes);
    const unsigned char* block = window_ + (position_ - windowStart_);
    position_ += static_cast<std::int64_t>(bytes);
    return block;
}

bool TChannelSource::HasShrunk() const {
    return FileSize(path_) < end_;
}

void TChannelSource::MapWindowAt(std::int64_t position, std::size_t bytes) {
#ifndef _WIN32
    Unmap();
    static const auto pageBytes = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    windowStart_ = position - position % pageBytes;
    const auto wanted = std::max<std::int64_t>(static_cast<std::int64_t>(WindowBytes),
                                               position - windowStart_ + static_cast<std::int64_t>(bytes));
    windowBytes_ = static_cast<std::size_t>(std::min(wanted, end_ - windowStart_));
    // Populated at once: one call brings in the whole window instead of a fault a page.
    void* mapped = ::mmap(nullptr, windowBytes_, PROT_READ, MAP_SHARED | MAP_POPULATE, descriptor_,
                          static_cast<off_t>(windowStart_));
    if (mapped == MAP_FAILED) {
        windowBytes_ = 0;
        throw TWaveError(messages::CannotRead(path_, std::strerror(errno)));
    }
    window_ = static_cast<unsigned char*>(mapped);
#else
    (void)position;
    (void)bytes;
#endif
}

void TChannelSource::Unmap() {
#ifndef _WIN32
    if (window_ != nullptr) ::munmap(window_, windowBytes_);
    window_ = nullptr;
    windowBytes_ = 0;
#endif
}

}  // namespace twinlace
