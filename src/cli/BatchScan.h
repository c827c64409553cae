#pragma once

#include "ChannelPairing.h"
#include "CliOptions.h"

#include <filesystem>
#include <string>
#include <vector>

namespace twinlace::cli {

// A path the scan could not take, and why.
struct TScanFailure {
    std::filesystem::path path;
    std::string message;
};

// What the paths of a batch hold.
struct TFound {
    std::vector<TCandidate> candidates;   // each file once, however it was reached
    std::vector<TScanFailure> failures;   // paths that are neither file nor folder, folders that cannot be read
    std::vector<std::filesystem::path> linksNotFollowed;  // links to folders under -r, and links to nothing
    std::vector<std::filesystem::path> standIns;          // writers' stand-in files met in the folders
};

// Lists the request's files and folders (sub-folders too with -r, never
// through a link) and its output folder's stand-ins.
TFound FindFiles(const TBatchRequest& request);

}  // namespace twinlace::cli
