#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace twinlace::platform {

namespace {

// A held folder cannot be renamed or removed while it is held, so its name reaches it.
std::filesystem::path Full(const TPlace& place) {
    return place.folder ? place.folder->Spelled() / place.name : place.name;
}

TFileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
    return {information.dwVolumeSerialNumber,
            (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

bool IdentityOfHandle(HANDLE handle, TFileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information)) return false;
    identity = IdentityOf(information);
    return true;
}

// The file at `place` opened for `access` only (others may read, write and
// delete it meanwhile), with `flags`, and which file it is; INVALID_HANDLE_VALUE
// when it cannot be opened or told.
HANDLE OpenToTell(const TPlace& place, DWORD access, DWORD flags, TFileIdentity& identity) {
    const std::filesystem::path path = Full(place);
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, flags, nullptr);
    if (file != INVALID_HANDLE_VALUE && !IdentityOfHandle(file, identity)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The last byte a file could hold: locked, it marks the file without keeping
// anyone from the bytes it does hold.
constexpr DWORD MarkOffsetHigh = 0x7fffffff, MarkOffsetLow = 0xffffffff;

}  // namespace

int OpenForReading(const TPlace& place) {
    const std::filesystem::path path = Full(place);
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

long long ReadAt(int descriptor, std::int64_t offset, unsigned char* into, std::size_t count) {
    if (_lseeki64(descriptor, offset, SEEK_SET) != offset) return -1;
    std::size_t done = 0;
    while (done < count) {
        const unsigned some = static_cast<unsigned>(std::min<std::size_t>(count - done, 1u << 30));
        const int got = _read(descriptor, into + done, some);
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

std::int64_t Length(int descriptor) {
    return _lseeki64(descriptor, 0, SEEK_END);
}

bool StateOf(int descriptor, TFileState& state) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    if (!GetFileInformationByHandle(handle, &information) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return false;
    // From units of 100 ns since 1601 to nanoseconds since 1970.
    constexpr std::int64_t From1601To1970 = 116'444'736'000'000'000;
    state = {IdentityOf(information),
             static_cast<std::int64_t>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow),
             (times.LastWriteTime.QuadPart - From1601To1970) * 100, (times.ChangeTime.QuadPart - From1601To1970) * 100};
    return true;
}

// The system reads ahead of sequential reads on its own.
void AdviseSequential(int, std::int64_t, std::int64_t) {}

int OpenNewFile(const TPlace& place) {
    const std::filesystem::path path = Full(place);
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}

// A file open from _wopen shares no deletion, so opening it for deletion fails while it is held.
bool IsHeld(const TPlace& place) {
    const std::filesystem::path path = Full(place);
    const HANDLE file = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

// A file open from _wopen shares no deletion, so removing it fails while it is held.
bool RemoveUnlessHeld(const TPlace& place) {
    return Remove(place);
}

long long WriteSome(int descriptor, const unsigned char* bytes, std::size_t count) {
    return _write(descriptor, bytes, static_cast<unsigned>(std::min<std::size_t>(count, 1u << 30)));
}

long long WriteSomeAt(int descriptor, std::int64_t offset, const unsigned char* bytes, std::size_t count) {
    const __int64 position = _telli64(descriptor);
    if (position < 0 || _lseeki64(descriptor, offset, SEEK_SET) < 0) return -1;
    const long long written = WriteSome(descriptor, bytes, count);
    if (_lseeki64(descriptor, position, SEEK_SET) < 0) return -1;
    return written;
}

int SyncFile(int descriptor) {
    return _commit(descriptor);
}

int CloseFile(int descriptor) {
    return _close(descriptor);
}

void KeepPermissions(int, std::filesystem::perms) {}

// With POSIX semantics (Windows 10 and later) the name is replaced even while
// another program reads the older file, if that program lets others delete
// it; elsewhere the classic rename serves.
std::error_code RenameOver(const TPlace& fromPlace, const TPlace& toPlace) {
    const std::filesystem::path from = Full(fromPlace), to = Full(toPlace);
    const HANDLE file = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        std::error_code ignored;
        const std::wstring target = std::filesystem::absolute(to, ignored).native();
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

std::error_code RenameNoReplace(const TPlace& fromPlace, const TPlace& toPlace) {
    const std::filesystem::path from = Full(fromPlace), to = Full(toPlace);
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return std::make_error_code(std::errc::file_exists);
    return {static_cast<int>(error), std::system_category()};
}

int MarkInUse(const TPlace& place) {
    const int descriptor = OpenForReading(place);
    if (descriptor < 0) return -1;
    OVERLAPPED at{};
    at.Offset = MarkOffsetLow;
    at.OffsetHigh = MarkOffsetHigh;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return descriptor;
    _close(descriptor);
    errno = EWOULDBLOCK;
    return -1;
}

bool IdentityOfFile(int descriptor, TFileIdentity& identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), identity);
}

// Opened for deletion, the file is compared and then marked to go as it is
// closed: no other file can take the name between the two.
bool RemoveIfNames(const TPlace& place, const TFileIdentity& identity) {
    TFileIdentity found;
    const HANDLE file = OpenToTell(place, DELETE | FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT, found);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool removed =
        found == identity && SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
    CloseHandle(file);
    return removed;
}

bool Names(const TPlace& place, const TFileIdentity& identity) {
    TFileIdentity found;
    const HANDLE file = OpenToTell(place, FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, found);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return found == identity;
}

// MoveFileExW never replaces without being asked to, on every file system.
void RenameAsWithoutLinks(bool) {}

std::error_code CheckCanWriteIn(const TPlace& place) {
    const std::filesystem::path folder = Full(place);
    if (_waccess(folder.c_str(), 2) == 0) return {};
    return {errno, std::generic_category()};
}

// NTFS, exFAT and FAT with long names all stop at 255 UTF-16 units.
std::size_t LongestName(const TPlace&) {
    return 255;
}

// Windows has no anonymous files: the named temporary file serves.
int OpenAnonymous(const TPlace&) {
    errno = EOPNOTSUPP;
    return -1;
}

bool LinkAnonymous(int, const TPlace&) {
    errno = EOPNOTSUPP;
    return false;
}

// Opened without FILE_SHARE_DELETE, a folder cannot be renamed or removed
// while it is held, so its name keeps leading to it.
std::intptr_t OpenFolder(const TPlace& place, bool followLink) {
    const std::filesystem::path folder = Full(place);
    const std::filesystem::path name = folder.empty() ? std::filesystem::path(L".") : folder;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE handle = CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool folderItself = GetFileInformationByHandle(handle, &information) &&
                              (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                              (followLink || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0);
    if (!folderItself) {
        CloseHandle(handle);
        errno = ENOTDIR;
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(handle);
}

void CloseFolder(std::intptr_t handle) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(handle), identity);
}

// A file or a folder, links followed.
bool IdentityOfPath(const TPlace& place, TFileIdentity& identity) {
    const HANDLE file = OpenToTell(place, FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS, identity);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool StateAt(const TPlace& place, TFileState& state) {
    const std::filesystem::path path = Full(place);
    const int descriptor = _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0) return false;
    const bool known = StateOf(descriptor, state);
    _close(descriptor);
    return known;
}

bool Remove(const TPlace& place) {
    const std::filesystem::path path = Full(place);
    return DeleteFileW(path.c_str()) != 0;
}

std::filesystem::path ReadLink(const TPlace& place, std::error_code& error) {
    return std::filesystem::read_symlink(Full(place), error);
}

std::vector<TFolderEntry> ListFolder(std::intptr_t, const std::filesystem::path& folder, std::error_code& error) {
    namespace fs = std::filesystem;
    std::vector<TFolderEntry> entries;
    fs::directory_iterator listing(folder, error);
    for (; !error && listing != fs::directory_iterator(); listing.increment(error)) {
        std::error_code ignored;
        const fs::file_type type = listing->symlink_status(ignored).type();
        entries.push_back({listing->path().filename(), type, type == fs::file_type::symlink ? listing->status(ignored).type() : type});
    }
    return entries;
}

std::filesystem::file_status Status(const TPlace& place, bool followLink, std::error_code& error) {
    const std::filesystem::path path = Full(place);
    return followLink ? std::filesystem::status(path, error) : std::filesystem::symlink_status(path, error);
}


}  // namespace twinlace::platform
