#pragma once

#include "Progress.h"
#include "StereoHeader.h"
#include "WaveInfo.h"

#include <atomic>
#include <filesystem>
#include <vector>

namespace twinlace {

// Writes the stereo file: the header with the `metadata` chunks (see
// MakeStereoHeader) and the samples of both channels interleaved frame by
// frame, left first, copied bit for bit. The output appears only when it is
// complete; on any failure (a TWaveError naming the file and the reason) an
// existing output stays as it was. What CheckCombine refuses is refused with
// its message before anything is created. When `cancel` turns true (a signal, a
// closed window), it stops at the next block and throws TCancelled, leaving
// nothing behind. All files are closed when it returns or throws.
void WriteStereoFile(const std::filesystem::path& outputPath,
                     const std::filesystem::path& leftPath,
                     const std::filesystem::path& rightPath,
                     const TWaveInfo& left,
                     const TWaveInfo& right,
                     const TProgressFunction& progress,
                     const std::vector<TChunk>& metadata = {},
                     const std::atomic<bool>* cancel = nullptr);

}  // namespace twinlace
