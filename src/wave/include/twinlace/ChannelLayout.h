#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Speaker layouts: how the channel markers in file names (.L .R .C .LFE ...)
// and the names users give (5.1, quad, 0x3F) become a WAVE channel mask.
namespace twinlace {

// Bits of a channel mask from 0x40000 up name no speaker (0x80000000 is
// "all of them"): never taken as a channel's speaker, never written.
inline constexpr std::uint32_t ReservedSpeakerBits = 0xFFFC0000;

struct TChannelLayout {
    // As ffprobe prints it ("5.1"), or "6ch" for a mask no known layout has;
    // also the suffix of a combine's output (mix.5.1.wav).
    std::string name;
    std::uint32_t mask = 0;  // the speakers, one bit per channel
    std::vector<std::string> markers;    // the channels' name markers in WAVE order; empty for a bare mask
    std::vector<std::string> functions;  // their iXML FUNCTIONs, in the same order; empty for a bare mask
    // Ambisonic components rather than speakers (mask 0), B-format ones
    // written with the B-format subtype as well; or a recorder's tracks (mask
    // 0), any number of them, their markers their track numbers.
    enum class TKind : std::uint8_t { Speakers, BFormat, AmbisonicChannels, Tracks } kind = TKind::Speakers;

    // One per marker, or per bit of a bare mask.
    std::size_t Channels() const;
};

// The layouts recognised by their markers and by name, stereo first: the one
// table of layouts the help, the manual, the README and the completions list.
const std::vector<TChannelLayout>& KnownLayouts();

// A channel marker of file names and the speaker it stands for.
struct TChannelMarker {
    std::string name;                  // its usual spelling: "Lsr"
    std::uint32_t bit = 0;             // its speaker's bit of the mask
    std::vector<std::string> aliases;  // other spellings met in the field: "Lrs"
};

// Every channel marker, in the order of its speaker's bit (WAVE order). Two
// markers may name one speaker in different layouts (Ls in 5.1, Lsr in 7.1).
const std::vector<TChannelMarker>& ChannelMarkers();

// `text` as a channel marker in its usual spelling ("lfe" gives "LFE", "Lrs"
// gives "Lsr"); nothing when it is none.
std::optional<std::string> CanonicalMarker(std::string_view text);

// A layout by its name ("5.1", "5.1(side)", "quad") or by its mask in hex
// ("0x3F"); a mask that no known layout has is a bare one, and 0x0 names
// tracks with no speakers (a poly file), as many as there are files.
std::optional<TChannelLayout> LayoutNamed(std::string_view text);

// A recorder's tracks, numbered `tracks` in the order of the file: "poly", mask 0.
TChannelLayout TracksLayout(const std::vector<unsigned>& tracks);

// The layout whose markers are exactly `markers` (canonical, in any order).
std::optional<TChannelLayout> LayoutOfMarkers(const std::vector<std::string>& markers);

}  // namespace twinlace
