#include "FileSystem.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twinlace::platform {

namespace {

// Where InHeldFolder's paths start.
constexpr std::string_view DescriptorFolders = "/proc/self/fd/";

// A path as the *at calls take it, valid while the path is. One that
// InHeldFolder made is looked up from its held folder's descriptor: the same
// file, at half the cost of the walk through /proc, which also makes threads
// wait on one another. A descriptor alone may be any file's and stays a path,
// unless `folder` says it names a folder, which is then the descriptor's own.
struct TAtPath {
    int folder = AT_FDCWD;
    const char* name;
};
TAtPath AtPath(const std::filesystem::path& path, bool folder = false) {
    const std::string& text = path.native();
    if (!text.starts_with(DescriptorFolders)) return {AT_FDCWD, text.c_str()};
    const char* const digits = text.c_str() + DescriptorFolders.size();
    const char* const end = text.c_str() + text.size();
    int descriptor = -1;
    const auto [after, failure] = std::from_chars(digits, end, descriptor);
    if (failure != std::errc() || after == digits) return {AT_FDCWD, text.c_str()};
    if (after == end && folder) return {descriptor, "."};
    if (after == end || *after != '/' || after + 1 == end) return {AT_FDCWD, text.c_str()};
    return {descriptor, after + 1};
}

TFileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

int OpenForReading(const std::filesystem::path& path) {
    const TAtPath at = AtPath(path);
    return ::openat(at.folder, at.name, O_RDONLY | O_CLOEXEC);
}

// One call per read, with no seek before it: on small files the calls, not
// the bytes, are the cost.
long long ReadAt(int descriptor, std::int64_t offset, unsigned char* into, std::size_t count) {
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

std::int64_t Length(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && status.st_size > 0) return static_cast<std::int64_t>(status.st_size);
    // Files such as /proc/self/mem state a size of 0: their end is sought,
    // and one whose end cannot be sought is refused.
    return static_cast<std::int64_t>(::lseek(descriptor, 0, SEEK_END));
}

bool StateOf(int descriptor, TFileState& state) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return false;
    const auto nanoseconds = [](const struct timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_nsec);
    };
    state = {IdentityOf(status), static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
    return true;
}

void AdviseSequential(int descriptor, std::int64_t offset, std::int64_t length) {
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

namespace {

std::atomic<bool> renameOnly = false;

std::error_code LastFailure() {
    return {errno, std::generic_category()};
}

// For file systems with neither a rename that never replaces nor links
// (exFAT and FAT through FUSE, as cards and sticks are often mounted): the
// name is taken first by an empty file of this process's own, made only
// where no file is, and the finished file is renamed over that one alone.
std::error_code RenameOverOwnPlaceholder(const std::filesystem::path& from, const std::filesystem::path& to) {
    const TAtPath at = AtPath(to);
    const int placeholder = ::openat(at.folder, at.name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (placeholder < 0) return LastFailure();
    struct stat own {};
    const bool known = ::fstat(placeholder, &own) == 0;
    ::close(placeholder);
    // Another program may have put its file there since: that one stays.
    if (!known || !Names(to, IdentityOf(own))) return std::make_error_code(std::errc::file_exists);
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    const std::error_code failure = LastFailure();
    RemoveIfNames(to, IdentityOf(own));
    return failure;
}

}  // namespace

void RenameAsWithoutLinks(bool only) {
    renameOnly = only;
}

std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (!renameOnly && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (!renameOnly && errno != EINVAL && errno != ENOSYS) return LastFailure();
    // File systems that cannot rename so: a hard link fails on a taken name just as well.
    if (!renameOnly && ::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (!renameOnly && errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return LastFailure();
    return RenameOverOwnPlaceholder(from, to);
}

int MarkInUse(const std::filesystem::path& path) {
    const TAtPath at = AtPath(path);
    const int descriptor = ::openat(at.folder, at.name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    // flock, not fcntl's locks: those of one process do not shut out its own
    // other threads, and closing any descriptor of the file lets them go.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return descriptor;
    const int failure = errno;
    ::close(descriptor);
    errno = failure;
    return -1;
}

bool IdentityOfFile(int descriptor, TFileIdentity& identity) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return false;
    identity = IdentityOf(status);
    return true;
}

bool Names(const std::filesystem::path& path, const TFileIdentity& identity) {
    struct stat status {};
    const TAtPath at = AtPath(path);
    return ::fstatat(at.folder, at.name, &status, AT_SYMLINK_NOFOLLOW) == 0 && IdentityOf(status) == identity;
}

bool RemoveIfNames(const std::filesystem::path& path, const TFileIdentity& identity) {
    const TAtPath at = AtPath(path);
    return Names(path, identity) && ::unlinkat(at.folder, at.name, 0) == 0;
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
    const TAtPath at = AtPath(folder, true);
    return ::openat(at.folder, at.name, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool LinkAnonymous(int descriptor, const std::filesystem::path& name) {
    const std::string self = std::string(DescriptorFolders) + std::to_string(descriptor);
    const TAtPath at = AtPath(name);
    if (::linkat(AT_FDCWD, self.c_str(), at.folder, at.name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
#ifdef AT_EMPTY_PATH
    // Without /proc mounted, a privileged process can still name it directly.
    return ::linkat(descriptor, "", at.folder, at.name, AT_EMPTY_PATH) == 0;
#else
    return false;
#endif
}

std::intptr_t OpenFolder(const std::filesystem::path& folder, bool followLink) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    if (folder.empty()) return ::open(".", flags);
    const TAtPath at = AtPath(folder);
    return ::openat(at.folder, at.name, flags);
}

void CloseFolder(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

namespace {

// Whether /proc is mounted, so that a descriptor's folder has a path of its own.
bool DescriptorsHavePaths() {
    static const bool have = ::access("/proc/self/fd", X_OK) == 0;
    return have;
}

}  // namespace

bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity) {
    return IdentityOfFile(static_cast<int>(handle), identity);
}

bool IdentityOfPath(const std::filesystem::path& path, TFileIdentity& identity) {
    struct stat status {};
    const TAtPath at = path.empty() ? TAtPath{AT_FDCWD, "."} : AtPath(path);
    if (::fstatat(at.folder, at.name, &status, 0) != 0) return false;
    identity = IdentityOf(status);
    return true;
}

std::filesystem::file_status Status(const std::filesystem::path& path, bool followLink, std::error_code& error) {
    namespace fs = std::filesystem;
    struct stat status {};
    const TAtPath at = AtPath(path);
    if (::fstatat(at.folder, at.name, &status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        error = {errno, std::generic_category()};
        return fs::file_status(errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found : fs::file_type::none);
    }
    error.clear();
    const mode_t mode = status.st_mode;
    const fs::file_type type = S_ISREG(mode)    ? fs::file_type::regular
                               : S_ISDIR(mode)  ? fs::file_type::directory
                               : S_ISLNK(mode)  ? fs::file_type::symlink
                               : S_ISFIFO(mode) ? fs::file_type::fifo
                               : S_ISSOCK(mode) ? fs::file_type::socket
                               : S_ISCHR(mode)  ? fs::file_type::character
                               : S_ISBLK(mode)  ? fs::file_type::block
                                                : fs::file_type::unknown;
    return fs::file_status(type, static_cast<fs::perms>(mode & 07777));
}

// /proc/self/fd/N is the opened folder itself, not its name looked up again:
// what lies under it is reached as openat(N, ...) would reach it. Without
// /proc the name serves, and the batch's check of the folder at each turn
// is what stands between it and a swap.
std::filesystem::path InHeldFolder(std::intptr_t handle, const std::filesystem::path& folder,
                                   const std::filesystem::path& name) {
    if (!DescriptorsHavePaths()) return folder / name;
    return std::filesystem::path(DescriptorFolders) / std::to_string(handle) / name;
}

}  // namespace twinlace::platform
