#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

// Folders a batch works in, held open so that a folder renamed, or replaced
// by a link, while the batch runs can never turn its reads and writes
// elsewhere.
namespace twinlace {

// Which folder (or file) a name leads to, on its file system.
struct TFileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    auto operator<=>(const TFileIdentity&) const = default;
};

struct THeldFolders;  // a run's folders, by spelling

// One entry of a folder, as its listing tells it.
struct TFolderEntry {
    std::filesystem::path name;
    std::filesystem::file_type type;    // of the entry itself: a link is a symlink
    std::filesystem::file_type target;  // what a link leads to (not_found when nothing), else `type`
};

// The folders one run holds (a batch, a split, a check, a verify) and the
// threads that work for it. Only on those threads are paths reached through
// its folders' openings, so two runs in one process (a window's combine
// beside a batch window's run) never reach a file through each other's.
// A thread outside every run reaches every path by its name.
class TFolderScope {
public:
    // A run's own, the calling thread's until it ends.
    TFolderScope();
    // The scope `joined` (from Current() on the thread that started this
    // one), the calling thread's until it ends.
    explicit TFolderScope(std::shared_ptr<THeldFolders> joined);
    TFolderScope(const TFolderScope&) = delete;
    TFolderScope& operator=(const TFolderScope&) = delete;
    ~TFolderScope();

    // The calling thread's run's, or none.
    static std::shared_ptr<THeldFolders> Current();

private:
    std::shared_ptr<THeldFolders> before_;
};

// A folder held open. While one is held, every file the core opens, probes,
// writes or names in it (a path whose parent is `Spelled()`, written the same
// way) on a thread of the run that holds it is reached through the folder as
// it was opened, never by its name again. Holders of one spelling in one run
// share one opening, and a folder opened through a held one keeps that one held.
class THeldFolder {
public:
    // Holds `folder`; a link in its place is followed only when `followLink`
    // (a folder the user named). Nothing, with `error` set, when it cannot be opened.
    static std::shared_ptr<THeldFolder> Hold(const std::filesystem::path& folder, bool followLink, std::error_code& error);

    THeldFolder(const THeldFolder&) = delete;
    THeldFolder& operator=(const THeldFolder&) = delete;
    ~THeldFolder();

    const std::filesystem::path& Spelled() const { return spelled_; }
    TFileIdentity Identity() const { return identity_; }
    // Whether its name, looked up afresh (in the folder above, while that is
    // held), still leads to this folder.
    bool StillThere() const;
    // Its entries, read through its opening, in no order.
    std::vector<TFolderEntry> List(std::error_code& error) const;
    // The platform's handle of its opening, for the system calls.
    std::intptr_t Handle() const;

    struct TOpened;  // the platform's handle

private:
    THeldFolder(std::filesystem::path spelled, std::unique_ptr<TOpened> opened, TFileIdentity identity,
                std::shared_ptr<THeldFolder> above, std::shared_ptr<THeldFolders> scope);

    std::filesystem::path spelled_;
    std::shared_ptr<THeldFolders> scope_;  // where it is registered, if anywhere
    std::shared_ptr<THeldFolder> above_;  // the folder it was opened through
    std::unique_ptr<TOpened> opened_;
    TFileIdentity identity_;
};

// The identity of the folder `path` leads to, links followed; false when it
// leads to none.
bool FolderIdentityAt(const std::filesystem::path& path, TFileIdentity& identity);

// Whether two paths lead to one file, links followed (false when either leads nowhere).
bool SameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// What std::filesystem::status (or, unless `followLink`, symlink_status)
// tells of the file at `path`, reached through its folder's opening while
// the calling thread's run holds that folder.
std::filesystem::file_status StatusOf(const std::filesystem::path& path, bool followLink, std::error_code& error);

}  // namespace twinlace
