#pragma once

#include "Progress.h"
#include "StereoHeader.h"
#include "WaveInfo.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace twinlace {

// What a caller may add to a combine beyond its progress texts.
struct TCombineOptions {
    bool carryMetadata = true;                  // the channel files' bext, iXML, LIST INFO, markers and loops
    const std::atomic<bool>* cancel = nullptr;  // turns true to stop the combine
    // Called after each block with the frames written so far, for callers that
    // sum up the progress of several combines.
    std::function<void(std::int64_t frames)> framesWritten;
};

// Writes the stereo file: the header, with the left file's metadata made right
// for stereo unless `options` says otherwise (see MakeStereoHeader and
// MakeStereoMetadata), and the samples of both channels interleaved frame by
// frame, left first, copied bit for bit. Gives the warnings about that
// metadata (chunks left out, timecodes out of step). The output appears only when it is
// complete; on any failure (a TWaveError naming the file and the reason) an
// existing output stays as it was. What CheckCombine refuses is refused with
// its message before anything is created. When `options.cancel` turns true (a
// signal, a closed window), it stops at the next block and throws TCancelled, leaving
// nothing behind. All files are closed when it returns or throws.
std::vector<std::string> WriteStereoFile(const std::filesystem::path& outputPath,
                                         const std::filesystem::path& leftPath,
                                         const std::filesystem::path& rightPath,
                                         const TWaveInfo& left,
                                         const TWaveInfo& right,
                                         const TProgressFunction& progress,
                                         const TCombineOptions& options = {});

}  // namespace twinlace
