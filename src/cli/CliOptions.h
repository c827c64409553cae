#pragma once

#include "BatchRequest.h"

#include <twinlace/ChannelLayout.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twinlace::cli {

using batch::TBatchRequest;
using batch::TCommonOptions;
using batch::TEnvironment;
using batch::TShard;
using batch::TSplitRequest;
using batch::SystemEnvironment;

// One combine: a pair (LEFT RIGHT, in that order), or the files of --channels.
struct TCombineRequest : TCommonOptions {
    std::vector<std::filesystem::path> inputs;
    // A pair's is the window's default name when not given; --channels leaves
    // it empty for the layout's default.
    std::filesystem::path output;
    bool byChannels = false;  // --channels: ordered by their markers, or as given under a layout
    std::optional<TChannelLayout> layout;
};

// --verify: check each file's MD5 chunk against its samples; in folders (and
// their sub-folders with -r), every WAV file found.
struct TVerifyRequest {
    std::vector<std::filesystem::path> paths;
    bool recursive = false;
    bool json = false;
    bool quiet = false;
};

// --check: the loudness and the channel check of every WAV file in the paths,
// writing nothing.
struct TCheckRequest : TBatchRequest {};

struct THelpRequest {};
struct TVersionRequest {};
struct TUsageError {
    std::string message;
};

using TCliRequest =
    std::variant<TCombineRequest, TBatchRequest, TSplitRequest, TVerifyRequest, TCheckRequest, THelpRequest, TVersionRequest,
                 TUsageError>;

// Short options combine as usual (-fq, -rfj2, -j 2, -oDIR); long options
// take their value as the next argument or after '='. `--shard auto` reads
// the scheduler's variables from `environment`.
TCliRequest ParseArguments(const std::vector<std::string>& arguments,
                           const TEnvironment& environment = SystemEnvironment());

std::string UsageText();

}  // namespace twinlace::cli
