#pragma once

#include "BatchRequest.h"

#include <twinlace/ChannelPairing.h>
#include <twinlace/HeldFolder.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace twinlace::batch {

// What the scan meets besides files, each a line of the report.
struct TScanNote {
    enum class TKind { Failed, NotFollowed, StandIn } kind;
    std::filesystem::path path;
    std::string message;  // why it failed
};

// A folder as the scan found it: its set's folders must still be these when
// its turn comes. Held from the scan on while its group is small enough to
// keep its folders open; otherwise held again at each item's turn.
struct TFoundFolder {
    TFileIdentity identity;
    std::shared_ptr<THeldFolder> held;
};
// By spelling.
using TFoundFolders = std::map<std::filesystem::path, TFoundFolder>;

// Files to plan together: one folder's, or the named files in folders not
// scanned, or every file when all must be planned together.
struct TFileGroup {
    std::vector<TCandidate> candidates;  // each file once
    std::shared_ptr<TFoundFolders> folders = std::make_shared<TFoundFolders>();
};

// Walks the request's paths a folder at a time (sub-folders too with -r,
// never through a link), each folder read through its own opening, so that
// only the folder at hand is held in memory. A file counts once however it is
// reached: by its folder and its name in it (a link and the file it names are
// two names, each in its own folder).
class TScan {
public:
    // How the files are grouped: a folder at a time (with an output folder,
    // the batch counts every output first, TOutputCensus), or, for a split
    // into an output folder, all in one group, as all its outputs meet there.
    enum class TGrouping { ByFolder, AllTogether };
    TScan(const TBatchRequest& request, const std::atomic<bool>& stop, TGrouping grouping = TGrouping::ByFolder);

    // The next group of files, after adding what was met on the way to
    // `notes`; nothing once every path is scanned or a stop was asked for.
    std::optional<TFileGroup> Next(std::vector<TScanNote>& notes);

    // The output folder, held for the whole run.
    const std::shared_ptr<THeldFolder>& OutputFolder() const { return outputFolder_; }

private:
    struct TFrame {
        std::shared_ptr<THeldFolder> folder;
        std::vector<std::filesystem::path> subfolders;  // names, to visit in this order
        std::size_t next = 0;
    };
    // Lists a held folder into `group`, pushing its frame to visit its sub-folders.
    void List(const std::shared_ptr<THeldFolder>& folder, TFileGroup& group, std::vector<TScanNote>& notes);
    // The next folder to list, held; nothing when all are listed.
    std::shared_ptr<THeldFolder> NextFolder(std::vector<TScanNote>& notes);
    void AddNamed(TFileGroup& group);

    // The group with the output folder among its folders, to be held at each item's turn.
    TFileGroup WithOutputFolder(TFileGroup group) const;

    const TBatchRequest& request_;
    const std::atomic<bool>& stop_;
    const TGrouping grouping_;
    std::vector<TScanNote> first_;  // named paths that are nothing, the output folder's stand-ins
    std::vector<std::filesystem::path> roots_;
    std::size_t nextRoot_ = 0;
    std::vector<TFrame> frames_;
    std::set<TFileIdentity> visited_;
    // Named files not met in a scanned folder yet, by their folder and name.
    std::map<std::pair<TFileIdentity, std::filesystem::path>, std::filesystem::path> named_;
    std::shared_ptr<THeldFolder> outputFolder_;
    bool namedDone_ = false;
};

}  // namespace twinlace::batch
