// Names in, a plan out: the input is a folder's file names, one a line (at
// most 64, each of at most 64 bytes, no '/'), a leading '*' marking a name the
// user gave. The batch's grouping must place each file once at most (in a set,
// unpaired or left out), keep each set in its layout's order (speakers by
// their bits, tracks by number), give every set an output of its own under
// any spelling, and never name a channel file as an output.
#include <twinlace/ChannelLayout.h>
#include <twinlace/ChannelPairing.h>

#include "MemoryFiles.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Folded(const fs::path& path) {
    std::string text = path.string();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = OutputFolder / "names";
    std::vector<twinlace::TCandidate> candidates;
    std::set<fs::path> given;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at <= text.size() && candidates.size() < 64;) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string name = text.substr(at, std::min<std::size_t>(end - at, 64));
        at = end + 1;
        const bool named = !name.empty() && name.front() == '*';
        if (named) name.erase(0, 1);
        if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) continue;
        if (!given.insert(folder / name).second) continue;
        candidates.push_back({folder / name, named});
    }
    const twinlace::TChannelSets grouped = twinlace::GroupChannelFiles(candidates, std::nullopt, [](const auto&) { return true; });

    std::set<fs::path> placed;
    const auto place = [&](const fs::path& path) { Require(given.count(path) == 1 && placed.insert(path).second); };
    std::set<std::string> outputs;
    for (const auto& set : grouped.sets) {
        Require(!set.files.empty() && set.files.size() == set.markers.size());
        for (const auto& file : set.files) place(file);
        if (set.refusal) continue;
        Require(set.files.size() == set.layout.Channels() || set.layout.kind == twinlace::TChannelLayout::TKind::Tracks);
        Require(outputs.insert(Folded(set.output)).second);
        // In WAVE order: each file's marker is the layout's at its place; tracks rise by number.
        std::optional<unsigned> lastTrack;
        for (std::size_t i = 0; i < set.files.size(); ++i) {
            const auto mark = twinlace::ReadChannelMark(set.files[i]);
            Require(mark.has_value());
            if (set.layout.kind == twinlace::TChannelLayout::TKind::Tracks) {
                Require(mark->track && (!lastTrack || *mark->track > *lastTrack));
                lastTrack = mark->track;
            } else if (i < set.layout.markers.size()) {
                // A take of two tracks is a pair whose markers are their numbers.
                const std::string own = mark->marker.empty() && mark->track ? std::to_string(*mark->track) : mark->marker;
                Require(own == set.layout.markers[i]);
            }
        }
    }
    for (const auto& file : grouped.unpaired) place(file.path);
    for (const auto& file : grouped.unmarked) place(file);
    // No output is a channel file of any set, under any spelling.
    for (const auto& set : grouped.sets)
        for (const auto& file : set.files) Require(outputs.count(Folded(file)) == 0);
    return 0;
}
