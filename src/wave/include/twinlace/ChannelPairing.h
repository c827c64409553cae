#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The rules by which a batch finds split-mono pairs among many files. The
// window keeps its own, narrower rule for drops (see FileNames.h).
namespace twinlace {

enum class TChannelSide { Left, Right };

// A channel file's name taken apart: stem, separator and L or R, extension.
struct TChannelMark {
    std::filesystem::path::string_type stem;       // "Ton 1"
    std::filesystem::path::value_type separator;   // '.', '_', '-' or ' '
    std::filesystem::path::string_type extension;  // ".WAV", as written
    TChannelSide side;
};

// How the file name of `path` reads as a channel file: a marker .L/.R, _L/_R,
// -L/-R or " L"/" R" (either case) just before a ".wav" extension (any case),
// behind a stem that is not empty. Nothing for other names, and never for a
// "*.stereo.wav" file.
std::optional<TChannelMark> ReadChannelMark(const std::filesystem::path& path);

// A file the batch was given or found, and whether it was named by the user.
struct TCandidate {
    std::filesystem::path path;
    bool named = false;
};

struct TChannelPair {
    std::filesystem::path left, right, output;
    std::optional<std::string> refusal;  // why the pair cannot be combined as it stands
};

struct TUnpairedFile {
    std::filesystem::path path;
    std::string reason;
};

struct TPairing {
    std::vector<TChannelPair> pairs;  // by left file
    std::vector<TUnpairedFile> unpaired;  // by path
};

// Pairs the files whose names differ only in their marker, within one folder.
// A pair's output is its name without the marker followed by ".stereo.wav",
// beside the left file or in `outputFolder`. Pairs that would write the same
// output are all refused. Marked files without exactly one partner are
// unpaired; files without a marker are left out unless they were named.
TPairing PairChannelFiles(const std::vector<TCandidate>& candidates,
                          const std::optional<std::filesystem::path>& outputFolder = std::nullopt);

}  // namespace twinlace
