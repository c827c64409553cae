#pragma once

#include "CombineJob.h"
#include "CombineSettings.h"
#include "Loudness.h"
#include "OutputHeader.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace twinlace {

// A WAV file whose samples can be measured and checked.
struct TCheckPlan {
    std::filesystem::path path;
    std::int64_t dataPosition = 0;
    TOutputFormat format;  // the file's own: channels, rate, samples, speakers
    std::vector<std::string> channelNames;  // as findings name them
};

// Probes the file (one walk). A file no split could read (damaged, no
// samples it knows) is refused; one that cannot be opened or read throws TWaveError.
std::variant<TCheckPlan, TRefusal> PlanCheck(const std::filesystem::path& path);

// What reading a WAV file's samples once found: its loudness and the faults
// of its channels, each naming the file and channel.
struct TWaveCheck {
    TLoudness loudness;
    std::vector<std::string> findings;
};

// Measures and checks the file's samples, writing nothing; a stop throws TCancelled.
TWaveCheck RunCheck(const TCheckPlan& plan, const TFramesProgress& progress = nullptr, const std::atomic<bool>* stop = nullptr);

}  // namespace twinlace
