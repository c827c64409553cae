#pragma once

#include "FileState.h"
#include "HeldFolder.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

// The system calls the file code needs, one implementation per platform
// (FileSystem_posix.cpp, FileSystem_windows.cpp). Failures leave errno set.
namespace twinlace::platform {

// Opens an existing file for reading bytes: a descriptor for ReadAt, Length,
// AdviseSequential and CloseFile, or -1.
int OpenForReading(const std::filesystem::path& path);
// Reads up to `count` bytes from byte `offset`; how many arrived (fewer only
// at the end of the file), or -1.
long long ReadAt(int descriptor, std::int64_t offset, unsigned char* into, std::size_t count);
// The open file's length in bytes, -1 when it cannot be told (a file that
// states no length and whose end cannot be sought).
std::int64_t Length(int descriptor);
// The open file as it is now.
bool StateOf(int descriptor, TFileState& state);
// Tells the system that `length` bytes from `offset` will be read front to
// back soon, so it reads ahead in large runs (no seeking between two files
// read at once); a hint, which may do nothing.
void AdviseSequential(int descriptor, std::int64_t offset, std::int64_t length);

// Makes a new file that did not exist, for writing, held so that
// RemoveUnlessHeld leaves it alone while it is open; -1 when it cannot.
int OpenNewFile(const std::filesystem::path& path);
// Whether a process holds the file open from OpenNewFile.
bool IsHeld(const std::filesystem::path& path);
// Removes the file unless a process holds it open from OpenNewFile; whether it did.
bool RemoveUnlessHeld(const std::filesystem::path& path);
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
std::error_code RenameOver(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames `from` to `to` unless a file has that name, however recently made:
// then std::errc::file_exists and both stay as they were.
std::error_code RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
// A seam for tests: with true, RenameNoReplace works as on a file system
// that has neither such a rename nor links (exFAT and FAT through FUSE).
void RenameAsWithoutLinks(bool only);

// Opens the file and marks it as in use by this process until CloseFile, so
// that another process asking the same is told so: -1 when it cannot be
// opened, or, with errno EWOULDBLOCK, when another process marked it first.
// Only such marks heed one another: reading and writing are never kept out.
int MarkInUse(const std::filesystem::path& path);
// Which file the open descriptor is.
bool IdentityOfFile(int descriptor, TFileIdentity& identity);
// Whether `path` (a link there not followed) names the file `identity` names.
bool Names(const std::filesystem::path& path, const TFileIdentity& identity);
// Removes the name `path` if it names the file `identity` names; whether it did.
bool RemoveIfNames(const std::filesystem::path& path, const TFileIdentity& identity);

// Whether this process may make files in `folder`; the reason it may not.
std::error_code CheckCanWriteIn(const std::filesystem::path& folder);
// The longest file name, in the path's own units, that `folder`'s file system takes.
std::size_t LongestName(const std::filesystem::path& folder);

// A file without a name in `folder`, for writing, that LinkAnonymous names
// later; -1 where the system or the file system has none (errno EOPNOTSUPP,
// EISDIR or EINVAL) or on failure.
int OpenAnonymous(const std::filesystem::path& folder);
// Gives the anonymous file `descriptor` the name `name`; fails (EEXIST) when
// the name is taken.
bool LinkAnonymous(int descriptor, const std::filesystem::path& name);

// Opens `folder` to hold it (HeldFolder.h); a link in its place is followed
// only when `followLink`. A handle, or -1 with errno set.
std::intptr_t OpenFolder(const std::filesystem::path& folder, bool followLink);
void CloseFolder(std::intptr_t handle);
bool IdentityOfFolder(std::intptr_t handle, TFileIdentity& identity);
bool IdentityOfPath(const std::filesystem::path& path, TFileIdentity& identity);
// What std::filesystem::status (or, unless `followLink`, symlink_status)
// tells of the file, for paths that InHeldFolder made too.
std::filesystem::file_status Status(const std::filesystem::path& path, bool followLink, std::error_code& error);
// The path that reaches `name` in the folder held as `handle` (spelled
// `folder`) without looking the folder up by its name again.
std::filesystem::path InHeldFolder(std::intptr_t handle, const std::filesystem::path& folder,
                                   const std::filesystem::path& name);

}  // namespace twinlace::platform
