/*
 * Decides from the iXML of several WAV files whether they are one take. A family shared by all is
 * enough; failing that, scene, take and track count must agree, and an empty list is no take.
 */
#include "RecorderTake.h"

#include "Ixml.h"
#include "WaveError.h"
#include "WaveMetadata.h"

#include <algorithm>

namespace twinlace {

bool SayOneTake(const std::vector<std::filesystem::path>& tracks) {
    std::vector<ixml::TTake> takes;
    try {
        for (const auto& track : tracks) {
            const auto body = ReadWaveMetadata(track).ixml;
            const auto take = body ? ixml::TakeOf(*body) : std::nullopt;
            // One file without a readable take settles the answer for the whole list.
            if (!take) return false;
            takes.push_back(*take);
        }
    } catch (const TWaveError&) {
        return false;
    }
    if (takes.empty()) return false;
    const ixml::TTake& first = takes.front();
    const auto all = [&](auto same) { return std::all_of(takes.begin(), takes.end(), same); };
    if (!first.family.empty() && all([&](const ixml::TTake& take) { return take.family == first.family; })) return true;
    // Compared as text: three files need a count of exactly "3".
    const std::string count = std::to_string(tracks.size());
    return !first.scene.empty() && !first.take.empty() && all([&](const ixml::TTake& take) {
        return take.scene == first.scene && take.take == first.take && take.trackCount == count;
    });
}

}  // namespace twinlace
