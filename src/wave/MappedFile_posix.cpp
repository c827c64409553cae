/*
 * Serves byte ranges of a file from one sliding, read-only mmap window. Open checks the file's
 * size and tries a first mapping, so a caller learns early that it must read instead. After that,
 * At moves the window when a request falls outside it, which ends the validity of earlier
 * pointers. The object owns the descriptor and the window, and its destructor releases both.
 */
#include "MappedFile.h"

#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twinlace {
namespace {

// Bytes mapped at a time: several blocks, few enough pages that the memory a
// combine holds stays small.
constexpr std::size_t WindowBytes = 2 * 1024 * 1024;

}  // namespace

std::unique_ptr<TMappedFile> TMappedFile::Open(const std::filesystem::path& path, std::int64_t position, std::int64_t end) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw TWaveError(messages::CannotOpen(path));
    struct stat status {};
    const bool sized = ::fstat(descriptor, &status) == 0;
    // The error text is taken before close, which may overwrite errno.
    const std::string reason = sized ? std::string(messages::FileEndedEarly) : std::strerror(errno);
    if (!sized || status.st_size < end) {
        ::close(descriptor);
        throw TWaveError(messages::CannotRead(path, reason));
    }
    // From here the object owns the descriptor, so the nullptr return below closes it through the
    // destructor.
    std::unique_ptr<TMappedFile> file(new TMappedFile(path, descriptor, end));
    // A file that cannot be mapped (some special file systems) is read instead.
    try {
        // One byte is enough to try the mapping; an empty range is skipped, because mmap rejects a
        // length of zero.
        if (end > position) file->MapWindowAt(position, 1);
    } catch (const TWaveError&) {
        return nullptr;
    }
    return file;
}

TMappedFile::TMappedFile(std::filesystem::path path, int descriptor, std::int64_t end)
    : path_(std::move(path)), descriptor_(descriptor), end_(end) {}

TMappedFile::~TMappedFile() {
    Unmap();
    ::close(descriptor_);
}

const unsigned char* TMappedFile::At(std::int64_t position, std::size_t bytes) {
    if (position < windowStart_ || position + static_cast<std::int64_t>(bytes) > windowStart_ + static_cast<std::int64_t>(windowBytes_))
        MapWindowAt(position, bytes);
    return window_ + (position - windowStart_);
}

void TMappedFile::MapWindowAt(std::int64_t position, std::size_t bytes) {
    Unmap();
    static const auto pageBytes = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    // mmap needs an offset on a page boundary: with 4096-byte pages, position 10000 gives a start
    // of 8192, and At returns the window plus 1808.
    windowStart_ = position - position % pageBytes;
    const auto wanted = std::max<std::int64_t>(static_cast<std::int64_t>(WindowBytes),
                                               position - windowStart_ + static_cast<std::int64_t>(bytes));
    // Longer than WindowBytes when one request needs it, but cut at end_, so a request must itself
    // stop by end_.
    windowBytes_ = static_cast<std::size_t>(std::min(wanted, end_ - windowStart_));
    // Populated at once: one call brings in the whole window instead of a fault a page.
    void* mapped = ::mmap(nullptr, windowBytes_, PROT_READ, MAP_SHARED | MAP_POPULATE, descriptor_,
                          static_cast<off_t>(windowStart_));
    if (mapped == MAP_FAILED) {
        windowBytes_ = 0;
        throw TWaveError(messages::CannotRead(path_, std::strerror(errno)));
    }
    window_ = static_cast<unsigned char*>(mapped);
}

void TMappedFile::Unmap() {
    if (window_ != nullptr) ::munmap(window_, windowBytes_);
    window_ = nullptr;
    windowBytes_ = 0;
}

}  // namespace twinlace
