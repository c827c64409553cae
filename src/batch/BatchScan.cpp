/*
 * Walks the requested paths and hands their files out in groups, with notes on what could not be
 * taken as a file. The constructor sorts the paths into folders to scan and files named one by
 * one; each call of Next then has NextFolder pick a folder and List read it. Folders are told
 * apart by identity, not spelling, and named files met in a listed folder are struck from the
 * waiting ones, so what is left at the end forms or joins the last group.
 */
#include "BatchScan.h"

#include "BatchMessages.h"

#include <twinlace/Leftovers.h>
#include <twinlace/Messages.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace twinlace::batch {

namespace fs = std::filesystem;

TScan::TScan(const TBatchRequest& request, const std::atomic<bool>& stop, TGrouping grouping)
    : request_(request), stop_(stop), grouping_(grouping) {
    for (const auto& path : request.paths) {
        std::error_code error;
        TFileIdentity folder;
        if (fs::is_directory(path, error)) {
            roots_.push_back(path);
        } else if (fs::exists(path, error) && FolderIdentityAt(path.parent_path(), folder)) {
            // Keyed by the parent folder's identity and the file name, so two spellings of one
            // file keep only the first.
            named_.try_emplace({folder, path.filename()}, path);
        } else {
            first_.push_back({TScanNote::TKind::Failed, path,
                              messages::CannotOpen(path, error ? error.message() : std::strerror(errno ? errno : ENOENT))});
        }
    }
    if (!request.outputFolder) return;
    std::error_code error;
    outputFolder_ = THeldFolder::Hold(*request.outputFolder, true, error);
    if (!outputFolder_) return;  // a dry run's folder still to be made
    std::vector<fs::path> standIns;
    for (const TFolderEntry& entry : outputFolder_->List(error))
        if (IsStandInName(entry.name)) standIns.push_back(outputFolder_->Spelled() / entry.name);
    // Sorted so that the notes do not depend on the order the folder lists its entries in.
    std::sort(standIns.begin(), standIns.end());
    for (auto& standIn : standIns) first_.push_back({TScanNote::TKind::StandIn, std::move(standIn), {}});
}

std::optional<TFileGroup> TScan::Next(std::vector<TScanNote>& notes) {
    // What the constructor met is handed over once, ahead of the first folder's notes.
    notes.insert(notes.end(), first_.begin(), first_.end());
    first_.clear();
    TFileGroup group;
    while (!stop_) {
        const auto folder = NextFolder(notes);
        if (!folder) break;
        List(folder, group, notes);
        // A folder without candidates does not end the call; the loop moves on to the next. With
        // AllTogether the group keeps growing until no folder is left.
        if (grouping_ == TGrouping::ByFolder && !group.candidates.empty()) return WithOutputFolder(std::move(group));
    }
    // A stop drops a group gathered only in part, so none is planned from half its files.
    if (stop_) return std::nullopt;
    // Named files wait until every folder is listed, since List may still claim them. The call
    // after this one finds nothing to add and ends the scan.
    if (!namedDone_) AddNamed(group);
    namedDone_ = true;
    if (group.candidates.empty()) return std::nullopt;
    return WithOutputFolder(std::move(group));
}

TFileGroup TScan::WithOutputFolder(TFileGroup group) const {
    // Replaces an entry of the same spelling that List may have left without a held folder.
    if (outputFolder_) (*group.folders)[outputFolder_->Spelled()] = {outputFolder_->Identity(), outputFolder_};
    return group;
}

std::shared_ptr<THeldFolder> TScan::NextFolder(std::vector<TScanNote>& notes) {
    const auto hold = [&](const fs::path& spelled, bool named) -> std::shared_ptr<THeldFolder> {
        std::error_code error;
        auto folder = THeldFolder::Hold(spelled, named, error);
        // A sub-folder that became a link since it was listed is not followed.
        if (!folder && (error == std::errc::too_many_symbolic_link_levels || error == std::errc::not_a_directory))
            notes.push_back({TScanNote::TKind::NotFollowed, spelled, {}});
        else if (!folder)
            notes.push_back({TScanNote::TKind::Failed, spelled, words::CannotReadFolder(spelled, error.message())});
        // A folder reached a second time, say as a root and again below another root, gives null
        // here, and the callers go on to the next one.
        if (!folder || !visited_.insert(folder->Identity()).second) return nullptr;
        return folder;
    };
    // Depth first: List pushes a frame for the folder just returned, so its sub-folders come
    // before its siblings. With b and c in a, everything below b is visited before c.
    while (!frames_.empty()) {
        TFrame& top = frames_.back();
        if (top.next == top.subfolders.size()) {
            frames_.pop_back();
            continue;
        }
        // `next` moves on before the folder is tried, so one that cannot be held is noted once and
        // not tried again.
        if (auto folder = hold(top.folder->Spelled() / top.subfolders[top.next++], false)) return folder;
    }
    while (nextRoot_ < roots_.size())
        if (auto folder = hold(roots_[nextRoot_++], true)) return folder;
    return nullptr;
}

void TScan::List(const std::shared_ptr<THeldFolder>& folder, TFileGroup& group, std::vector<TScanNote>& notes) {
    const fs::path& spelled = folder->Spelled();
    std::vector<fs::path> subfolders;
    std::vector<TCandidate> found;
    std::error_code error;
    // Read through the folder's own opening: a swap of its name meanwhile is not followed.
    for (const TFolderEntry& entry : folder->List(error)) {
        const fs::path& name = entry.name;
        // A link to a file counts as a file under the link's own name. A dangling link is always
        // noted, one to a folder only in a recursive scan, where it would otherwise have been
        // entered.
        if (entry.type == fs::file_type::symlink) {
            if (entry.target == fs::file_type::regular) found.push_back({spelled / name, false});
            else if (entry.target == fs::file_type::not_found || (request_.recursive && entry.target == fs::file_type::directory))
                notes.push_back({TScanNote::TKind::NotFollowed, spelled / name, {}});
        } else if (entry.type == fs::file_type::directory) {
            if (request_.recursive) subfolders.push_back(name);
        } else if (entry.type == fs::file_type::regular) {
            if (IsStandInName(name)) notes.push_back({TScanNote::TKind::StandIn, spelled / name, {}});
            else found.push_back({spelled / name, false});
        }
    }
    if (error) notes.push_back({TScanNote::TKind::Failed, spelled, words::CannotReadFolder(spelled, error.message())});
    // Only a folder with files joins the group; one group for a whole tree
    // would hold every folder of it open, so there each is opened again at
    // its items' turns.
    if (!found.empty()) (*group.folders)[spelled] = {folder->Identity(), grouping_ == TGrouping::AllTogether ? nullptr : folder};
    std::sort(found.begin(), found.end(), [](const TCandidate& a, const TCandidate& b) { return a.path < b.path; });
    for (auto& candidate : found) {
        // A file also named on the command line counts once, as named.
        candidate.named = named_.erase({folder->Identity(), candidate.path.filename()}) > 0;
        group.candidates.push_back(std::move(candidate));
    }
    std::sort(subfolders.begin(), subfolders.end());
    if (!subfolders.empty()) frames_.push_back({folder, std::move(subfolders), 0});
}

void TScan::AddNamed(TFileGroup& group) {
    // These folders were not listed, so only the identity is recorded, and none is held open.
    for (auto& [where, path] : named_) {
        (*group.folders)[path.parent_path()] = {where.first, nullptr};
        group.candidates.push_back({path, true});
    }
    // The map is ordered by folder identity, so the group is sorted again by path, together with
    // any scanned files already in it.
    std::sort(group.candidates.begin(), group.candidates.end(),
              [](const TCandidate& a, const TCandidate& b) { return a.path < b.path; });
    named_.clear();
}

}  // namespace twinlace::batch
