#pragma once

#include "OutputHeader.h"
#include "WaveMetadata.h"

#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// One channel file's metadata, the channel marker its name carries, and how
// messages name it: "Left" in a pair, its file name otherwise.
struct TChannelMetadata {
    TWaveMetadata chunks;
    std::optional<std::string> marker;
    std::string name;
};

// What the combined file carries of the channel files' metadata, and what
// the user should hear about it.
struct TOutputMetadata {
    std::vector<TChunk> chunks;         // in the order they are written
    std::vector<std::string> warnings;  // shown once the combine is done
};

// The first channel's bext, iXML, LIST INFO, markers, loops and cart made
// right for the combined file, the next channel that has one standing in for
// each kind the first has none of; warnings for chunks left out and what
// stood in. `roles` are the iXML FUNCTIONs for tracks that state none, and
// `mode` the coding history's M= field. Channels whose timecodes differ are a
// fact of the audio: that warning comes even when nothing is carried.
// `nameRoles` writes an iXML of the file's own where no channel has one, so
// that the roles are stated: for channels the header cannot name (ACN order).
// `measured` readies the bext for the loudness measured while writing
// (version 2), making one when there is none to carry.
TOutputMetadata MakeOutputMetadata(const std::vector<TChannelMetadata>& channels, const TOutputFormat& format,
                                   const std::vector<std::string>& roles, const std::string& mode, bool carry = true,
                                   bool nameRoles = false, bool measured = false);

// The metadata of the mono file of channel `channel` split from a file of
// `channels` whose metadata is `input`: its bext (timecode kept, a coding
// history line for the split, mode "mono"), its iXML reduced to that
// channel's track and naming the split set `family`, LIST INFO, markers,
// loops and cart. `role` is the iXML FUNCTION for a track that states none
// (empty for channels no layout names: their tracks get an iXML naming the
// set even when the input had none), `subject` how warnings name the input.
// The warnings are the same for every channel. `measured` as for a combine.
TOutputMetadata MakeSplitMetadata(const TWaveMetadata& input, const TOutputFormat& mono, std::size_t channel,
                                  std::size_t channels, const std::string& role, const std::string& family,
                                  const std::string& subject, bool carry = true, bool measured = false);

}  // namespace twinlace
