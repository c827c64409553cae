#pragma once

#include "ChannelLayout.h"
#include "CombineSettings.h"
#include "WaveInfo.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The rules by which channel files find each other by name: a batch's pairs
// and stem sets, and the files of one multichannel combine. The window keeps
// its own, narrower rule for drops (see FileNames.h).
namespace twinlace {

// A channel file's name taken apart: stem, separator and marker, extension.
struct TChannelMark {
    std::filesystem::path::string_type stem;       // "Ton 1"
    std::filesystem::path::value_type separator;   // '.', '_', '-' or ' '
    std::filesystem::path::string_type extension;  // ".WAV", as written
    std::string marker;                            // "L", "LFE", "Ls": canonical, see CanonicalMarker; or empty
    // A recorder's track number: _1, _01, _Tr1, or a letter counting on
    // from 9 (_A is 10), which only a take that has tracks 1 to 9 uses.
    std::optional<unsigned> track;
    bool trackByLetter = false;
};

// How the file name of `path` reads as a channel file: a marker (.L, _LFE,
// -Ls, " Rs" ... in any case) or a track number just before a ".wav"
// extension (any case), behind a stem that is not empty. Nothing for other
// names, and never for a combine's output ("*.stereo.wav", "*.5.1.wav", "*.poly.wav").
std::optional<TChannelMark> ReadChannelMark(const std::filesystem::path& path);

// Each file's channel marker as ReadChannelMark finds it in its name (a track
// number where it has no other), or none.
std::vector<std::optional<std::string>> MarkersInNames(const std::vector<std::filesystem::path>& files);

// Channel files that make one output, in WAVE order.
struct TChannelSet {
    std::vector<std::filesystem::path> files;
    TChannelLayout layout;
    std::filesystem::path output;
    std::optional<std::string> refusal;  // why the set cannot be combined as it stands
    std::vector<std::optional<std::string>> markers;  // each file's, as its name gives it
};

// The output of a pair when none is named, as a batch names it: beside the
// left file, its name without the channel marker followed by ".stereo.wav"
// ("take_L.wav" and "Ton 1 L.WAV" give "take.stereo.wav" and "Ton 1.stereo.wav");
// a name without a marker gives up to two extensions to ".stereo.wav".
std::filesystem::path PairOutputName(const std::filesystem::path& left);

// The settings that give a combine of `set` its layout and its files' markers.
TCombineSettings SettingsFor(const TChannelSet& set, bool carryMetadata);

// The files of one combine, in WAVE order: by their markers, by track number
// when every one is a recorder's track (a poly file with mask 0, or a pair
// for two; a track named twice or missing between 1 and the last is
// refused), or in the order given when `layout` is forced (by number when
// every file carries a track number, so a glob's 1, 10, 2 ... is no fault). The output,
// unless given, is the first channel's stem followed by the layout's name
// and ".wav" (mix.5.1.wav, take.poly.wav). A file among them that is that
// output is refused as such, or left out when `leaveOutOwnOutput` (it is
// about to be replaced).
std::variant<TChannelSet, TRefusal> OrderChannelFiles(const std::vector<std::filesystem::path>& files,
                                                      const std::optional<TChannelLayout>& layout,
                                                      bool leaveOutOwnOutput = false);

// The mono files a split of an interleaved file makes, and what its
// channels are.
struct TSplitNames {
    std::vector<std::filesystem::path> files;  // one per channel, in the file's order
    std::optional<TChannelLayout> layout;      // stereo for two plain channels, or the layout its mask names
};

// The part of a split's names that comes from `input`: the name without
// ".wav" and without what a combine put after the stem (".stereo", ".5.1").
std::filesystem::path::string_type SplitStem(const std::filesystem::path& input);

// The names of a split of `input` (whose probe is `info`) in `folder`: the
// stem, which is the name without ".wav" and without a trailing ".stereo" or
// layout name (".5.1"), then `separator` and each channel's marker, then
// ".wav". Markers are the layout's (L R for stereo, L R C LFE Ls Rs for 5.1);
// channels that no known layout names are numbered 1 to N (01 to N from ten).
// `functions`, the iXML FUNCTION of each channel, name the components of an
// ACN layout, which its header (mask 0, as tracks have) cannot.
TSplitNames SplitNames(const std::filesystem::path& input, const TWaveInfo& info,
                       std::filesystem::path::value_type separator, const std::filesystem::path& folder,
                       const std::vector<std::string>& functions = {});

// A file the batch was given or found, and whether it was named by the user.
struct TCandidate {
    std::filesystem::path path;
    bool named = false;
};

struct TUnpairedFile {
    std::filesystem::path path;
    std::string reason;
};

struct TChannelSets {
    std::vector<TChannelSet> sets;        // by first file
    std::vector<TUnpairedFile> unpaired;  // by path
    // The files left out, not named, that carry no marker (a mix beside its
    // stems, a lone numbered file), but for the outputs of these sets.
    std::vector<std::filesystem::path> unmarked;
};

// Whether files numbered as one recorder's tracks say, in their metadata,
// that they are one take.
using TOneTake = std::function<bool(const std::vector<std::filesystem::path>& tracks)>;

// A file name as a file system that ignores case (exFAT, FAT, NTFS) compares
// it, as far as two outputs are told apart: ASCII letters in lower case.
std::filesystem::path CaseFolded(const std::filesystem::path& name);

// Groups the files whose names differ only in their marker (and the case of
// their extension), within one folder however it is spelled or linked to:
// exactly L and R make a pair (output "<stem>.stereo.wav"), markers of a known
// layout a set ("<stem>.5.1.wav"), beside the first file or in `outputFolder`;
// two or more numbered tracks a take ("<stem>.poly.wav") when `oneTake` says
// they are one (without it, never: demo_1.wav and demo_2.wav may be two songs).
// Sets that would write the same file, under any spelling, are all refused. Marked files in no
// pair or set are unpaired, with the reason; files without a marker, and a
// lone numbered file, are left out unless they were named.
TChannelSets GroupChannelFiles(const std::vector<TCandidate>& candidates,
                               const std::optional<std::filesystem::path>& outputFolder = std::nullopt,
                               const TOneTake& oneTake = {});

}  // namespace twinlace
