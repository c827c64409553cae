#pragma once

#include "Shard.h"

#include <twinlace/ChannelLayout.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twinlace::cli {

// What both modes share.
struct TCommonOptions {
    bool force = false;    // replace an existing output
    bool quiet = false;    // no progress and no summary
    bool metadata = true;  // carry the left file's bext, iXML and LIST INFO
    bool md5 = false;      // store an MD5 chunk of the samples
};

// One combine: a pair (LEFT RIGHT, in that order), or the files of --channels.
struct TCombineRequest : TCommonOptions {
    std::vector<std::filesystem::path> inputs;
    // A pair's is the window's default name when not given; --channels leaves
    // it empty for the layout's default.
    std::filesystem::path output;
    bool byChannels = false;  // --channels: ordered by their markers, or as given under a layout
    std::optional<TChannelLayout> layout;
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
};

// --split: every WAV of two or more channels in the paths becomes its mono files.
struct TSplitRequest : TBatchRequest {
    std::filesystem::path::value_type separator = '.';  // between the stem and the channel marker
};

// --verify: check each file's MD5 chunk against its samples; in folders (and
// their sub-folders with -r), every WAV file found.
struct TVerifyRequest {
    std::vector<std::filesystem::path> paths;
    bool recursive = false;
    bool json = false;
    bool quiet = false;
};

struct THelpRequest {};
struct TVersionRequest {};
struct TUsageError {
    std::string message;
};

using TCliRequest =
    std::variant<TCombineRequest, TBatchRequest, TSplitRequest, TVerifyRequest, THelpRequest, TVersionRequest, TUsageError>;

// Short options combine as usual (-fq, -rfj2, -j 2, -oDIR); long options
// take their value as the next argument or after '='. `--shard auto` reads
// the scheduler's variables from `environment`.
TCliRequest ParseArguments(const std::vector<std::string>& arguments,
                           const TEnvironment& environment = SystemEnvironment());

std::string UsageText();

}  // namespace twinlace::cli
