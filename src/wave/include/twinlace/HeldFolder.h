#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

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

// A folder held open. While one is held, every file the core opens, probes,
// writes or names in it (a path whose parent is `Spelled()`, written the same
// way) is reached through the folder as it was opened, never by its name
// again. Holders of one spelling share one opening, and a folder opened
// through a held one keeps that one held.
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

    struct TOpened;  // the platform's handle

private:
    friend std::filesystem::path SystemPath(const std::filesystem::path& path);
    THeldFolder(std::filesystem::path spelled, std::unique_ptr<TOpened> opened, TFileIdentity identity,
                std::shared_ptr<THeldFolder> above);

    std::filesystem::path spelled_;
    std::shared_ptr<THeldFolder> above_;  // the folder it was opened through
    std::unique_ptr<TOpened> opened_;
    TFileIdentity identity_;
};

// The identity of the folder `path` leads to, links followed; false when it
// leads to none.
bool FolderIdentityAt(const std::filesystem::path& path, TFileIdentity& identity);

// The path to give the system for `path`: through its folder's opening while
// that folder is held, otherwise `path` itself.
std::filesystem::path SystemPath(const std::filesystem::path& path);

// What std::filesystem::status (or, unless `followLink`, symlink_status)
// tells of the file at `path`, reached as SystemPath reaches it.
std::filesystem::file_status StatusOf(const std::filesystem::path& path, bool followLink, std::error_code& error);

}  // namespace twinlace
