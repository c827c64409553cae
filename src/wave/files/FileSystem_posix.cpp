#include "FileSystem.h"

#include <atomic>
#include <cerrno>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twinlace::platform {

namespace {

// A place as the *at calls take it, valid while the place is: a name in a
// held folder's opening, or a path from the working folder.
struct TAt {
    int folder;
    const char* name;
};
TAt At(const TPlace& place) {
    const int folder = place.folder ? static_cast<int>(place.folder->Handle()) : AT_FDCWD;
    return {folder, place.name.empty() ? "." : place.name.c_str()};
}

TFileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + static_cast<std::int64_t>(time.tv_nsec);
}

TFileState StateFrom(const struct stat& status) {
    return {IdentityOf(status), static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

std::filesystem::file_type TypeOf(mode_t mode) {
    namespace fs = std::filesystem;
    return S_ISREG(mode)    ? fs::file_type::regular
           : S_ISDIR(mode)  ? fs::file_type::directory
           : S_ISLNK(mode)  ? fs::file_type::symlink
           : S_ISFIFO(mode) ? fs::file_type::fifo
           : S_ISSOCK(mode) ? fs::file_type::socket
           : S_ISCHR(mode)  ? fs::file_type::character
           : S_ISBLK(mode)  ? fs::file_type::block
                            : fs::file_type::unknown;
}

std::error_code LastFailure() {
    return {errno, std::generic_category()};
}

std::atomic<bool> renameOnly = false;

}  // namespace

int OpenForReading(const TPlace& place) {
    const TAt at = At(place);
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
    state = StateFrom(status);
    return true;
}

bool StateAt(const TPlace& place, TFileState& state) {
    struct stat status {};
    const TAt at = At(place);
    if (::fstatat(at.folder, at.name, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    state = StateFrom(status);
    return true;
}

void AdviseSequential(int descriptor, std::int64_t offset, std::int64_t length) {
    ::posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

int OpenNewFile(const TPlace& place) {
    const TAt at = At(place);
    const int descriptor = ::openat(at.folder, at.name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    // The lock goes with the descriptor, so a killed holder lets go of it.
    if (descriptor >= 0) ::flock(descriptor, LOCK_EX | LOCK_NB);
    return descriptor;
}

bool IsHeld(const TPlace& place) {
    const TAt at = At(place);
    const int descriptor = ::openat(at.folder, at.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

bool RemoveUnlessHeld(const TPlace& place) {
    const TAt at = At(place);
    const int descriptor = ::openat(at.folder, at.name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) return false;
    TFileIdentity opened;
    const bool removed = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && IdentityOfFile(descriptor, opened) &&
                         RemoveIfNames(place, opened);
    ::close(descriptor);
    return removed;
}

bool Remove(const TPlace& place) {
    const TAt at = At(place);
    return ::unlinkat(at.folder, at.name, 0) == 0;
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

std::error_code RenameOver(const TPlace& from, const TPlace& to) {
    const TAt source = At(from), target = At(to);
    if (::renameat(source.folder, source.name, target.folder, target.name) == 0) return {};
    return LastFailure();
}

namespace {

// For file systems with neither a rename that never replaces nor links
// (exFAT and FAT through FUSE, as cards and sticks are often mounted): the
// name is taken first by an empty file of this process's own, made only
// where no file is, and the finished file is renamed over that one alone.
std::error_code RenameOverOwnPlaceholder(const TPlace& from, const TPlace& to) {
    const TAt target = At(to);
    const int placeholder = ::openat(target.folder, target.name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (placeholder < 0) return LastFailure();
    TFileIdentity own;
    const bool known = IdentityOfFile(placeholder, own);
    ::close(placeholder);
    // Another program may have put its file there since: that one stays.
    if (!known || !Names(to, own)) return std::make_error_code(std::errc::file_exists);
    const std::error_code failure = RenameOver(from, to);
    if (failure) RemoveIfNames(to, own);
    return failure;
}

}  // namespace

void RenameAsWithoutLinks(bool only) {
    renameOnly = only;
}

std::error_code RenameNoReplace(const TPlace& from, const TPlace& to) {
    const TAt source = At(from), target = At(to);
    if (!renameOnly && ::renameat2(source.folder, source.name, target.folder, target.name, RENAME_NOREPLACE) == 0) return {};
    if (!renameOnly && errno != EINVAL && errno != ENOSYS) return LastFailure();
    // File systems that cannot rename so: a hard link fails on a taken name just as well.
    if (!renameOnly && ::linkat(source.folder, source.name, target.folder, target.name, 0) == 0) {
        ::unlinkat(source.folder, source.name, 0);
        return {};
    }
    if (!renameOnly && errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return LastFailure();
    return RenameOverOwnPlaceholder(from, to);
}

int MarkInUse(const TPlace& place) {
    const int descriptor = OpenForReading(place);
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

bool Names(const TPlace& place, const TFileIdentity& identity) {
    TFileState state;
    return StateAt(place, state) && state.identity == identity;
}

bool RemoveIfNames(const TPlace& place, const TFileIdentity& identity) {
    return Names(place, identity) && Remove(place);
}

std::error_code CheckCanWriteIn(const TPlace& folder) {
    const TAt at = At(folder);
    if (::faccessat(at.folder, at.name, W_OK | X_OK, 0) == 0) return {};
    return LastFailure();
}

std::size_t LongestName(const TPlace& folder) {
    const auto descriptor = static_cast<int>(OpenFolder(folder, true));
    const long longest = descriptor >= 0 ? ::fpathconf(descriptor, _PC_NAME_MAX) : -1;
    if (descriptor >= 0) ::close(descriptor);
    return longest > 0 ? static_cast<std::size_t>(longest) : 255;
}

int OpenAnonymous(const TPlace& folder) {
#ifdef O_TMPFILE
    const TAt at = At(folder);
    return ::openat(at.folder, at.name, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

bool LinkAnonymous(int descriptor, const TPlace& place) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    const TAt at = At(place);
    if (::linkat(AT_FDCWD, self.c_str(), at.folder, at.name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
#ifdef AT_EMPTY_PATH
    // Without /proc mounted, a privileged process can still name it directly.
    return ::linkat(descriptor, "", at.folder, at.name, AT_EMPTY_PATH) == 0;
#else
    return false;
#endif
}

std::filesystem::path ReadLink(const TPlace& place, std::error_code& error) {
    const TAt at = At(place);
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(at.folder, at.name, target.data(), target.size());
        if (length < 0) {
            error = LastFailure();
            return {};
        }
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            error.clear();
            return target;
        }
        target.resize(target.size() * 2);
    }
}

std::intptr_t OpenFolder(const TPlace& place, bool followLink) {
    const TAt at = At(place);
    return ::openat(at.folder, at.name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
}

void CloseFolder(std::intptr_t handle) {
    ::close(static_cast<int>(handle));
}

bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity) {
    return IdentityOfFile(static_cast<int>(handle), identity);
}

bool IdentityOfPath(const TPlace& place, TFileIdentity& identity) {
    struct stat status {};
    const TAt at = At(place);
    if (::fstatat(at.folder, at.name, &status, 0) != 0) return false;
    identity = IdentityOf(status);
    return true;
}

std::filesystem::file_status Status(const TPlace& place, bool followLink, std::error_code& error) {
    namespace fs = std::filesystem;
    struct stat status {};
    const TAt at = At(place);
    if (::fstatat(at.folder, at.name, &status, followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        error = LastFailure();
        return fs::file_status(errno == ENOENT || errno == ENOTDIR ? fs::file_type::not_found : fs::file_type::none);
    }
    error.clear();
    return fs::file_status(TypeOf(status.st_mode), static_cast<fs::perms>(status.st_mode & 07777));
}

// The listing's own type where the file system gives one, so that a folder
// of a thousand files costs no call per file; a link is followed to tell
// what it leads to.
std::vector<TFolderEntry> ListFolder(std::intptr_t handle, const std::filesystem::path&, std::error_code& error) {
    namespace fs = std::filesystem;
    std::vector<TFolderEntry> entries;
    const int descriptor = ::openat(static_cast<int>(handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const folder = descriptor >= 0 ? ::fdopendir(descriptor) : nullptr;
    if (folder == nullptr) {
        error = LastFailure();
        if (descriptor >= 0) ::close(descriptor);
        return entries;
    }
    const auto typeAt = [&](const char* name, int flags) {
        struct stat status {};
        return ::fstatat(descriptor, name, &status, flags) == 0 ? TypeOf(status.st_mode) : fs::file_type::not_found;
    };
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        fs::file_type type = entry->d_type == DT_REG   ? fs::file_type::regular
                             : entry->d_type == DT_DIR ? fs::file_type::directory
                             : entry->d_type == DT_LNK ? fs::file_type::symlink
                             : entry->d_type == DT_UNKNOWN ? typeAt(entry->d_name, AT_SYMLINK_NOFOLLOW)
                                                           : fs::file_type::unknown;
        const fs::file_type target = type == fs::file_type::symlink ? typeAt(entry->d_name, 0) : type;
        entries.push_back({std::string(name), type, target});
        errno = 0;
    }
    if (errno != 0) error = LastFailure();
    else error.clear();
    ::closedir(folder);
    return entries;
}

}  // namespace twinlace::platform
