#pragma once

#include "Shard.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace twinlace::batch {

// What every combine and split shares, one or a batch of them.
struct TCommonOptions {
    bool force = false;    // replace an existing output
    bool quiet = false;    // no progress and no summary
    bool metadata = true;  // carry the left file's bext, iXML and LIST INFO
    bool md5 = false;      // store an MD5 chunk of the samples
    bool loudness = false;  // measure each output's EBU R128 loudness into its bext
};

struct TBatchRequest : TCommonOptions {
    std::vector<std::filesystem::path> paths;  // folders to scan and files to take
    bool recursive = false;                    // scan sub-folders too
    std::optional<std::filesystem::path> outputFolder;
    unsigned jobs = 1;  // pairs combined at once
    bool dryRun = false;
    bool verbose = false;  // name each link not followed
    bool json = false;     // report in JSON Lines
    std::optional<TShard> shard;  // this run's share of the plan; all of it without one
    // Files changed less than this many seconds ago are left for a later run
    // (a hot folder that copiers still fill); 0 waits for none.
    std::uint64_t settleSeconds = 0;
    // The frames a plan made just before found to write (a window's, before
    // its Start): the share of work done counts against them from the first
    // item, not against a guess from the items found so far. 0: no plan.
    std::uint64_t plannedFrames = 0;
    // How an output that exists is replaced, said where one is skipped: the
    // command line's option here, a window's control there.
    std::string howToReplace = "use --force to replace it";
};

// Every WAV of two or more channels in the paths becomes its mono files.
struct TSplitRequest : TBatchRequest {
    std::filesystem::path::value_type separator = '.';  // between the stem and the channel marker
};

}  // namespace twinlace::batch
