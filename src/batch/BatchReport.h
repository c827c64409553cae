#pragma once

#include "BatchProgress.h"
#include "JsonLine.h"

#include <twinlace/Loudness.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace twinlace::batch {

// How a front end asks a batch to stop at its next block, and the exit status
// its report gives then.
struct TBatchStop {
    const std::atomic<bool>& requested;
    std::function<int()> exitStatus;
};

// What a table shows of an item (a pair, a set, a file to split) or of an
// entry of its own (an unpaired file, a folder that cannot be read).
struct TItemFacts {
    std::size_t item = 0;  // the number Found gave it, from 1; 0 for an entry never found as an item
    std::string status;    // as the JSON report's "status"; empty when only found
    std::vector<std::filesystem::path> inputs;
    std::vector<std::filesystem::path> outputs;
    std::string layout;        // a combine's: "stereo", "5.1"
    std::int64_t rate = 0;     // once planned
    std::string sampleFormat;  // "24-bit", "32-bit float"
    std::int64_t channels = 0;
    std::int64_t frames = 0;  // once planned: the frames its writing counts (a combine's output, a split's input)
    std::string message;  // why it was refused, failed, skipped or left unpaired
    std::optional<TLoudness> loudness;  // as measured, of its first output or the file checked
    std::vector<std::string> findings;  // what the channel check found
};

// One entry of the report: its lines of text, its JSON object, its facts.
struct TReportEntry {
    std::vector<std::string> lines;
    bool keptWhenQuiet = false;  // a refusal or a failure, shown even under -q
    TJsonObject object;
    TItemFacts facts;
};

// Where a batch tells what happens: a console prints the entries, a window
// fills its table. Entries come in the scan's order on the thread that runs
// the batch; Progress comes from the workers.
class TBatchReport {
public:
    virtual ~TBatchReport() = default;

    // An item as the scan finds it, before it is planned.
    virtual void Found(const TItemFacts&) {}
    // An item's frames written so far: 0 as its writing starts (any thread).
    virtual void Progress(std::size_t /*item*/, std::int64_t /*framesDone*/, std::int64_t /*frames*/) {}
    // Now and then while items are worked on.
    virtual void Waiting(const TBatchProgress&) {}
    virtual void Entry(const TReportEntry& entry) = 0;
    // A stop was asked for and the batch ended early.
    virtual void Interrupted() {}
    // The last words.
    virtual void Summary(const std::string& text, const TJsonObject& object) = 0;
};

}  // namespace twinlace::batch
