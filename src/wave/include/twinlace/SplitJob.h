#pragma once

#include "Chunk.h"
#include "CombineJob.h"
#include "OutputHeader.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twinlace {

// What a caller may ask of a split beyond its file.
struct TSplitSettings {
    bool carryMetadata = true;  // the file's bext, iXML, LIST INFO, markers and loops, in every mono file
    std::filesystem::path::value_type separator = '.';  // between the stem and the marker
    std::optional<std::filesystem::path> outputFolder;  // beside the file without one
    bool storeMd5 = false;  // an `MD5 ` chunk of each file's samples
    bool loudness = false;  // each mono file's EBU R128 loudness, into its bext
};

// One mono file of a split.
struct TSplitOutput {
    std::filesystem::path path;
    TOutputFormat format;
    std::vector<TChunk> metadata;  // written in front of the samples
    // There already with exactly the samples it would get (a stopped run named
    // it before the others): kept, not written again.
    bool present = false;
};

// A split that passed every check.
struct TSplitPlan {
    std::filesystem::path input;
    TFileState inputState;              // when it was planned: it must still be so when read
    std::int64_t dataPosition = 0;      // byte offset of the input's samples
    std::uint32_t inputFrameBytes = 0;  // one sample of every channel
    std::int64_t frames = 0;
    std::vector<TSplitOutput> outputs;  // one per channel, in the file's order
    TOutputFormKind form = TOutputFormKind::Wave;
    std::vector<std::string> warnings;  // metadata left out, once for all outputs
    std::vector<std::filesystem::path> existing;  // outputs whose names are taken
    bool measureLoudness = false;           // of each output
    std::vector<std::string> channelNames;  // each channel as the channel check names it
};

// A file that has nothing to split: it is mono.
struct TNothingToSplit {
    std::string reason;
};

// Probes the file (one walk), checks it, and works out each mono file's
// name, format and metadata. Throws TWaveError when it cannot be opened or read.
std::variant<TSplitPlan, TRefusal, TNothingToSplit> PlanSplit(const std::filesystem::path& input,
                                                              const TSplitSettings& settings = {});

// For a split some of whose outputs exist but not all (a run stopped while
// naming them): marks those that hold exactly the samples of their channel,
// in the form the split writes, as present, so that RunSplit completes the
// set. Gives the first that does not, if any; then nothing is marked.
std::optional<std::filesystem::path> AdoptPresentOutputs(TSplitPlan& plan, const std::atomic<bool>* stop = nullptr);

// Reads the input once, writing every channel to its own file, bit for bit;
// the input's channels are checked as they are read (the findings go with
// the first output) and each output measured as the plan asks.
// Outputs marked present are left as they are. The files get their names only when all are complete, so a failure or a
// stop (TCancelled) leaves none of them and older files whole. With
// TReplace::Never, a file that took one of the names is kept and TOutputTaken
// is thrown, with none of the outputs left. Gives what each output got, in the
// plan's order. `open` as for RunCombine.
std::vector<TWritten> RunSplit(const TSplitPlan& plan, TReplace replace, const TFramesProgress& progress = nullptr,
                               const std::atomic<bool>* stop = nullptr, const TOpenOutput& open = nullptr);

}  // namespace twinlace
