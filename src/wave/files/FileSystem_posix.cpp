#include "FileSystem.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twinlace::platform {

std::FILE* OpenForReading(const std::filesystem::path& path) {
    return std::fopen(path.c_str(), "rb");
}

// One call per read, with no seek before it: on small files the calls, not
// the bytes, are the cost.
long long ReadAt(std::FILE* file, std::int64_t offset, unsigned char* into, std::size_t count) {
    const int descriptor = fileno(file);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(descriptor, into + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

std::int64_t Length(std::FILE* file) {
    const int descriptor = fileno(file);
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0) return static_cast<std::int64_t>(status.st_size);
    // Files such as /proc/self/mem state a size of 0: their end is sought,
    // and one whose end cannot be sought is refused.
    return static_cast<std::int64_t>(::lseek(descriptor, 0, SEEK_END));
}

void AdviseSequential(std::FILE* file, std::int64_t offset, std::int64_t length) {
    const int descriptor = fileno(file);
    ::posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

int OpenNewFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    // The lock goes with the descriptor, so a killed holder lets go of it.
    if (descriptor >= 0) ::flock(descriptor, LOCK_EX | LOCK_NB);
    return descriptor;
}

bool IsHeld(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

bool RemoveUnlessHeld(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    bool removed = false;
    struct stat opened {}, named {};
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstat(descriptor, &opened) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        removed = ::unlink(path.c_str()) == 0;
    ::close(descriptor);
    return removed;
}

long long WriteSome(int descriptor, const unsigned char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}

long long WriteSomeAt(int descriptor, std::int64_t offset, const unsigned char* bytes, std::size_t count) {
    return ::pwrite(descriptor, bytes, count, static_cast<off_t>(offset));
}

int SyncFile(int descriptor) {
    return ::fsync(descriptor);
}

int CloseFile(int descriptor) {
    return ::close(descriptor);
}

void KeepPermissions(int descriptor, std::filesystem::perms permissions) {
    ::fchmod(descriptor, static_cast<mode_t>(permissions & std::filesystem::perms::mask));
}

std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto failed = [] { return std::error_code(errno, std::generic_category()); };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno != EINVAL && errno != ENOSYS) return failed();
    // File systems that cannot rename so: a hard link fails on a taken name just as well.
    if (::link(from.c_str(), to.c_str()) != 0) return failed();
    ::unlink(from.c_str());
    return {};
}

std::error_code CheckCanWriteIn(const std::filesystem::path& folder) {
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    return {errno, std::generic_category()};
}

std::size_t LongestName(const std::filesystem::path& folder) {
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

int OpenAnonymous(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool LinkAnonymous(int descriptor, const std::filesystem::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
#ifdef AT_EMPTY_PATH
    // Without /proc mounted, a privileged process can still name it directly.
    return ::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
#else
    return false;
#endif
}

std::intptr_t OpenFolder(const std::filesystem::path& folder, bool followLink) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    return ::open(folder.empty() ? "." : folder.c_str(), flags);
}

void CloseFolder(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

namespace {

void FromStat(const struct stat& status, TFileIdentity& identity) {
    identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Whether /proc is mounted, so that a descriptor's folder has a path of its own.
bool DescriptorsHavePaths() {
    static const bool have = ::access("/proc/self/fd", X_OK) == 0;
    return have;
}

}  // namespace

bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity) {
    struct stat status {};
    if (::fstat(static_cast<int>(handle), &status) != 0) return false;
    FromStat(status, identity);
    return true;
}

bool IdentityOfPath(const std::filesystem::path& path, TFileIdentity& identity) {
    struct stat status {};
    if (::stat(path.empty() ? "." : path.c_str(), &status) != 0) return false;
    FromStat(status, identity);
    return true;
}

// /proc/self/fd/N is the opened folder itself, not its name looked up again:
// what lies under it is reached as openat(N, ...) would reach it. Without
// /proc the name serves, and the batch's check of the folder at each turn
// is what stands between it and a swap.
std::filesystem::path InHeldFolder(std::intptr_t handle, const std::filesystem::path& folder,
                                   const std::filesystem::path& name) {
    if (!DescriptorsHavePaths()) return folder / name;
    return std::filesystem::path("/proc/self/fd") / std::to_string(handle) / name;
}

}  // namespace twinlace::platform
