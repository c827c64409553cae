#include "FileIo.h"

#include "Messages.h"
#include "WaveError.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace twinlace {
namespace fs = std::filesystem;
namespace {

// Modes in the platform's own path character type, so any file name works.
constexpr fs::path::value_type ReadBinary[] = {'r', 'b', '\0'};
constexpr int MostLinkHops = 40;  // as the system allows before ELOOP

std::FILE* OpenStdFile(const fs::path& path, const fs::path::value_type* mode) {
#ifdef _WIN32
    return _wfopen(path.c_str(), mode);
#else
    return std::fopen(path.c_str(), mode);
#endif
}

int SeekStdFile(std::FILE* file, std::int64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

#ifdef _WIN32
int OpenNewFile(const fs::path& path) {
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long WriteSome(int descriptor, const unsigned char* bytes, std::size_t count) {
    return _write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
}
int SyncFile(int descriptor) { return _commit(descriptor); }
int CloseFile(int descriptor) { return _close(descriptor); }
void KeepPermissions(int, fs::perms) {}
#else
int OpenNewFile(const fs::path& path) {
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int descriptor, const unsigned char* bytes, std::size_t count) {
    return ::write(descriptor, bytes, count);
}
int SyncFile(int descriptor) { return ::fsync(descriptor); }
int CloseFile(int descriptor) { return ::close(descriptor); }
// A replaced file keeps its permission bits.
void KeepPermissions(int descriptor, fs::perms permissions) {
    ::fchmod(descriptor, static_cast<mode_t>(permissions & fs::perms::mask));
}
#endif

#ifdef _WIN32
// Renames `from` over `to`. With POSIX semantics (Windows 10 and later) the
// name is replaced even while another program reads the older file, if that
// program lets others delete it; elsewhere the classic rename serves.
std::error_code RenameOver(const fs::path& from, const fs::path& to) {
    const HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        std::error_code ignored;
        const std::wstring target = fs::absolute(to, ignored).native();
        std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
        std::memcpy(rename->FileName, target.c_str(), rename->FileNameLength);
        const BOOL renamed =
            SetFileInformationByHandle(file, FileRenameInfoEx, rename, static_cast<DWORD>(buffer.size()));
        CloseHandle(file);
        if (renamed) return {};
    }
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    return {static_cast<int>(GetLastError()), std::system_category()};
}
#else
std::error_code RenameOver(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    return error;
}
#endif

#ifdef O_TMPFILE
// Gives the anonymous file behind `descriptor` the name `name`.
bool LinkAnonymousFile(int descriptor, const fs::path& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != ENOENT) return false;
    // Without /proc mounted, a privileged process can still name it directly.
    return ::linkat(descriptor, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}
#endif

#ifdef O_TMPFILE
bool NamedTemporaryRequested() {
    const char* requested = std::getenv("TWINLACE_NAMED_TEMPORARY");
    return requested != nullptr && std::string_view(requested) == "1";
}
#endif

std::string LastError() {
    return std::strerror(errno);
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Hidden, short whatever the target's name (so it fits every name limit), and
// beside the target so that the final rename stays on one file system.
fs::path ShortTemporaryName(const fs::path& folder) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    char name[20];
    std::snprintf(name, sizeof name, ".twl%08llx.tmp", static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
    return folder / name;
}

// A short name of ours in `folder` that `take` could make a file under; `take`
// fails with EEXIST when the name is taken already. Nothing when no try
// worked, with errno telling why.
template <typename TTake>
std::optional<fs::path> TakeShortName(const fs::path& folder, TTake take) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = ShortTemporaryName(folder);
        if (take(candidate)) return candidate;
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

// The file that writing `shown` writes: symbolic links followed to their end,
// a dangling one included, so the file it names is made.
fs::path FollowLinks(const fs::path& shown) {
    fs::path path = shown;
    for (int hop = 0; hop <= MostLinkHops; ++hop) {
        std::error_code error;
        const auto status = fs::symlink_status(path, error);
        // A missing file (or folder) is made, or refused, when it is opened.
        if (status.type() == fs::file_type::not_found) return path;
        if (error) throw TWaveError(messages::CannotCreate(shown, error.message()));
        if (!fs::is_symlink(status)) return path;
        const fs::path to = fs::read_symlink(path, error);
        if (error) throw TWaveError(messages::CannotCreate(shown, error.message()));
        path = to.is_absolute() ? to : FolderOf(path) / to;
    }
    throw TWaveError(messages::CannotCreate(shown, std::strerror(ELOOP)));
}

}  // namespace

void TFileCloser::operator()(std::FILE* file) const noexcept {
    std::fclose(file);
}

TInputFile::TInputFile(fs::path path) : path_(std::move(path)) {
    file_.reset(OpenStdFile(path_, ReadBinary));
    if (!file_) throw TWaveError(messages::CannotOpen(path_));
    // Our blocks are large; stdio's own buffer would only add a copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

void TInputFile::Seek(std::int64_t offset) {
    if (SeekStdFile(file_.get(), offset) != 0) throw TWaveError(messages::CannotRead(path_, LastError()));
}

void TInputFile::ReadExactly(unsigned char* into, std::size_t bytes) {
    const std::size_t got = std::fread(into, 1, bytes, file_.get());
    if (got == bytes) return;
    if (std::ferror(file_.get())) throw TWaveError(messages::CannotRead(path_, LastError()));
    throw TWaveError(messages::CannotRead(path_, messages::FileEndedEarly));
}

TSaveFile::TSaveFile(const fs::path& target) : shown_(target), target_(FollowLinks(target)) {
    std::error_code ignored;
    const auto existing = fs::status(target_, ignored);
    if (fs::exists(existing) && !fs::is_regular_file(existing)) throw TWaveError(messages::NotARegularFile(shown_));
#ifdef O_TMPFILE
    if (!NamedTemporaryRequested()) {
        descriptor_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        anonymous_ = descriptor_ >= 0;
        if (anonymous_) return;
        // Older kernels and some file systems (FAT, network ones) refuse anonymous files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            throw TWaveError(messages::CannotCreate(shown_, LastError()));
    }
#endif
    OpenNamedTemporary();
}

void TSaveFile::OpenNamedTemporary() {
    const auto name = TakeShortName(FolderOf(target_), [this](const fs::path& candidate) {
        descriptor_ = OpenNewFile(candidate);
        return descriptor_ >= 0;
    });
    if (!name) throw TWaveError(messages::CannotCreate(shown_, LastError()));
    temporary_ = *name;
}

TSaveFile::~TSaveFile() {
    if (descriptor_ >= 0) CloseFile(descriptor_);
    std::error_code ignored;
    if (!committed_ && !temporary_.empty()) fs::remove(temporary_, ignored);
}

void TSaveFile::Write(const unsigned char* bytes, std::size_t count) {
    while (count > 0) {
        const auto written = WriteSome(descriptor_, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw TWaveError(messages::CannotWrite(shown_, LastError()));
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void TSaveFile::CloseOrThrow() {
    const int descriptor = std::exchange(descriptor_, -1);
    if (CloseFile(descriptor) != 0) throw TWaveError(messages::CannotWrite(shown_, LastError()));
}

void TSaveFile::Commit() {
    std::error_code error;
    const auto existing = fs::status(target_, error);
    const bool replacing = fs::is_regular_file(existing);
    if (replacing) {
        KeepPermissions(descriptor_, existing.permissions());
        // Made durable before the rename only when an older file would be lost in
        // a crash; a new file can always be made again from its channel files.
        if (SyncFile(descriptor_) != 0) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    }
    if (anonymous_) return CommitAnonymous(replacing);
    CloseOrThrow();
    if (const auto failure = RenameOver(temporary_, target_)) throw TWaveError(messages::CannotWrite(shown_, failure.message()));
    committed_ = true;
}

void TSaveFile::CommitAnonymous(bool replacing) {
#ifdef O_TMPFILE
    if (!replacing) {
        // Fails rather than replaces when another program made the name meanwhile.
        if (!LinkAnonymousFile(descriptor_, target_)) throw TWaveError(messages::CannotWrite(shown_, LastError()));
        try {
            CloseOrThrow();
        } catch (...) {
            std::error_code ignored;
            fs::remove(target_, ignored);
            throw;
        }
        committed_ = true;
        return;
    }
    // A link cannot replace a file; a short name of ours can, by rename.
    const auto name = TakeShortName(FolderOf(target_),
                                    [this](const fs::path& candidate) { return LinkAnonymousFile(descriptor_, candidate); });
    if (!name) throw TWaveError(messages::CannotWrite(shown_, LastError()));
    temporary_ = *name;
    CloseOrThrow();
    if (const auto failure = RenameOver(temporary_, target_)) throw TWaveError(messages::CannotWrite(shown_, failure.message()));
    committed_ = true;
#else
    (void)replacing;
#endif
}

}  // namespace twinlace
