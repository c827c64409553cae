#pragma once

#include "ChannelCheck.h"
#include "CombineSettings.h"
#include "OutputFile.h"
#include "Written.h"
#include "OutputHeader.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace twinlace {

// The form an output is written in.
enum class TOutputFormKind { Wave };

// Whether the output's name is free or taken by another file.
enum class TOutputState { New, Exists };

// A combine that passed every check: what it reads, what it writes, and what
// the user should hear once it is done.
struct TCombinePlan {
    std::vector<TProbedChannel> channels;  // in the output's order
    std::filesystem::path output;
    TOutputFormat format;
    TOutputFormKind form = TOutputFormKind::Wave;
    std::vector<TChunk> metadata;       // written in front of the samples
    std::vector<std::string> warnings;  // metadata left out, channels out of step
    TOutputState outputState = TOutputState::New;
    bool measureLoudness = false;       // EBU R128, into bext (made if need be) and the result
    std::vector<std::string> channelNames;  // each channel as the channel check names it
};

// Probes every input (one walk each), checks them in order, and works out the
// output's format, metadata and state. An output that names an input is
// refused; one that exists is the caller's to decide on. Throws TWaveError
// when a file cannot be opened or read.
std::variant<TCombinePlan, TRefusal> PlanCombine(const std::vector<std::filesystem::path>& inputs,
                                                 const std::filesystem::path& output, const TCombineSettings& settings = {});

// Called with the frames written so far out of all: once before the first
// block, then after each.
using TFramesProgress = std::function<void(std::int64_t framesDone, std::int64_t totalFrames)>;

// Writes a plan: the header and the samples of every channel interleaved
// frame by frame, copied bit for bit, checked (TWritten::findings) and
// measured as the plan asks. The output appears only when complete,
// replacing a file at its name only with TReplace::Allowed; otherwise a file
// there, however recently made, is kept and TOutputTaken is thrown. On any
// failure (a TWaveError naming the file and the reason) an existing output
// stays as it was. When `stop` turns true it ends at the next block and
// throws TCancelled, leaving nothing behind. `open` gives the output file
// another form than the disk's (for tests and fuzzers).
TWritten RunCombine(const TCombinePlan& plan, TReplace replace, const TFramesProgress& progress = nullptr,
                    const std::atomic<bool>* stop = nullptr, const TOpenOutput& open = nullptr);

}  // namespace twinlace
