#pragma once

#include "FileState.h"
#include "HeldFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace twinlace {

// Where a file is for the system: a name in the opening of a folder held by
// the calling thread's run, or, outside every held folder, the path as given.
// The system calls below take only places, and only PlaceOf makes one from a
// path, so nothing in a held folder is ever reached by the folder's name again.
struct TPlace {
    std::shared_ptr<const THeldFolder> folder;  // none: `name` is the path itself
    std::filesystem::path name;                 // in `folder` (a link's target may climb out of it)
};
TPlace PlaceOf(const std::filesystem::path& path);
// The folder a place's file is in, as a place.
TPlace FolderOf(const TPlace& place);
// `other` beside the file at `place`: a name, or a path relative to its folder; an absolute one as it is.
TPlace Beside(const TPlace& place, const std::filesystem::path& other);

}  // namespace twinlace

// The system calls the file code needs, one implementation per platform
// (FileSystem_posix.cpp, FileSystem_windows.cpp). Failures leave errno set.
namespace twinlace::platform {

// Opens an existing file for reading bytes: a descriptor for ReadAt, Length,
// AdviseSequential and CloseFile, or -1.
int OpenForReading(const TPlace& place);
// Reads up to `count` bytes from byte `offset`; how many arrived (fewer only
// at the end of the file), or -1.
long long ReadAt(int descriptor, std::int64_t offset, unsigned char* into, std::size_t count);
// The open file's length in bytes, -1 when it cannot be told (a file that
// states no length and whose end cannot be sought).
std::int64_t Length(int descriptor);
// The open file as it is now.
bool StateOf(int descriptor, TFileState& state);
// The file at `place` as it is now, links not followed.
bool StateAt(const TPlace& place, TFileState& state);
// Tells the system that `length` bytes from `offset` will be read front to
// back soon, so it reads ahead in large runs (no seeking between two files
// read at once); a hint, which may do nothing.
void AdviseSequential(int descriptor, std::int64_t offset, std::int64_t length);

// Makes a new file that did not exist, for writing, held so that
// RemoveUnlessHeld leaves it alone while it is open; -1 when it cannot.
int OpenNewFile(const TPlace& place);
// Whether a process holds the file open from OpenNewFile.
bool IsHeld(const TPlace& place);
// Removes the file unless a process holds it open from OpenNewFile; whether it did.
bool RemoveUnlessHeld(const TPlace& place);
// Removes the name; whether it did.
bool Remove(const TPlace& place);
// Writes some of `count` bytes; how many, or -1.
long long WriteSome(int descriptor, const unsigned char* bytes, std::size_t count);
// Writes some of `count` bytes at byte `offset`, leaving where the next
// WriteSome writes as it was; how many, or -1.
long long WriteSomeAt(int descriptor, std::int64_t offset, const unsigned char* bytes, std::size_t count);
int SyncFile(int descriptor);
int CloseFile(int descriptor);
// Gives the file the permission bits an older file had, where files have them.
void KeepPermissions(int descriptor, std::filesystem::perms permissions);
// Renames `from` over `to`, replacing it whole.
std::error_code RenameOver(const TPlace& from, const TPlace& to);
// Renames `from` to `to` unless a file has that name, however recently made:
// then std::errc::file_exists and both stay as they were.
std::error_code RenameNoReplace(const TPlace& from, const TPlace& to);
// A seam for tests: with true, RenameNoReplace works as on a file system
// that has neither such a rename nor links (exFAT and FAT through FUSE).
void RenameAsWithoutLinks(bool only);

// Opens the file and marks it as in use by this process until CloseFile, so
// that another process asking the same is told so: -1 when it cannot be
// opened, or, with errno EWOULDBLOCK, when another process marked it first.
// Only such marks heed one another: reading and writing are never kept out.
int MarkInUse(const TPlace& place);
// Which file the open descriptor is.
bool IdentityOfFile(int descriptor, TFileIdentity& identity);
// Whether `place` (a link there not followed) names the file `identity` names.
bool Names(const TPlace& place, const TFileIdentity& identity);
// Removes the name `place` if it names the file `identity` names; whether it did.
bool RemoveIfNames(const TPlace& place, const TFileIdentity& identity);

// Whether this process may make files in the folder at `folder`; the reason it may not.
std::error_code CheckCanWriteIn(const TPlace& folder);
// The longest file name, in the path's own units, that the file system of the folder at `folder` takes.
std::size_t LongestName(const TPlace& folder);

// A file without a name in the folder at `folder`, for writing, that
// LinkAnonymous names later; -1 where the system or the file system has none
// (errno EOPNOTSUPP, EISDIR or EINVAL) or on failure.
int OpenAnonymous(const TPlace& folder);
// Gives the anonymous file `descriptor` the name `place`; fails (EEXIST)
// when the name is taken.
bool LinkAnonymous(int descriptor, const TPlace& place);
// What the link at `place` says.
std::filesystem::path ReadLink(const TPlace& place, std::error_code& error);

// Opens the folder at `place` to hold it (HeldFolder.h); a link in its place
// is followed only when `followLink`. A handle, or -1 with errno set.
std::intptr_t OpenFolder(const TPlace& place, bool followLink);
void CloseFolder(std::intptr_t handle);
bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity);
// Which file `place` leads to, links followed.
bool IdentityOfPath(const TPlace& place, TFileIdentity& identity);
// What std::filesystem::status (or, unless `followLink`, symlink_status)
// tells of the file at `place`.
std::filesystem::file_status Status(const TPlace& place, bool followLink, std::error_code& error);
// The entries of the folder held as `handle` (spelled `folder`), read
// through that opening, in no order.
std::vector<TFolderEntry> ListFolder(std::intptr_t handle, const std::filesystem::path& folder, std::error_code& error);

}  // namespace twinlace::platform
