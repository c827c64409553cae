#pragma once

#include "StereoHeader.h"
#include "WaveMetadata.h"

#include <filesystem>
#include <string>
#include <vector>

namespace twinlace {

// What the stereo file carries of the channel files' metadata, and what the
// user should hear about it.
struct TStereoMetadata {
    std::vector<TChunk> chunks;         // in the order they are written
    std::vector<std::string> warnings;  // shown once the combine is done
};

// The left file's bext, iXML and LIST INFO made right for a stereo file;
// warnings for chunks left out and for channels whose timecodes differ.
TStereoMetadata MakeStereoMetadata(const TWaveMetadata& left, const TWaveMetadata& right, const TStereoFormat& format);

// The same, read from the two channel files.
TStereoMetadata ReadStereoMetadata(const std::filesystem::path& leftPath, const std::filesystem::path& rightPath,
                                   const TStereoFormat& format);

}  // namespace twinlace
