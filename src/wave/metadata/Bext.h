#pragma once

#include "OutputHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The Broadcast Wave "bext" chunk: origin, timecode and coding history.
namespace twinlace::bext {

// The first sample's position in samples since midnight; nothing for a chunk
// too short to hold it.
std::optional<std::uint64_t> TimeReference(std::string_view body);

// One file's bext for a file made of it (a combine's output, or a split's
// mono file): the same origin and timecode, loudness marked as not known (it
// was measured on other channels), the UMID zeroed (the file is new material),
// the coding history cut at its first zero byte and one line added, its mode
// `mode` ("stereo", "mono"). With `measured`, a version before 2 becomes 2, so
// the loudness fields can be filled once the samples are written. Nothing for
// a chunk too short to be bext.
std::optional<std::string> ForNewFile(std::string_view body, const TOutputFormat& format, std::string_view mode,
                                      bool measured = false);

// `body` (a ForNewFile bext) for the mono file of one recorder track: of the
// Description's track lines ("sTRK1=Boom", as some recorders list their
// tracks), only the one of track `track` stays.
std::string KeepTrackLine(std::string body, std::string_view track);

// A bext for a file that had none, made to hold its measured loudness: version
// 2, no origin, the loudness not known until it is filled in, and a coding
// history line saying why it is there.
std::string MadeForLoudness(const TOutputFormat& format, std::string_view mode);

// The fields of iXML's BEXT element that mirror `body` (name, text); nothing
// for a chunk too short to be bext. The loudness fields are not mirrored.
std::vector<std::pair<std::string, std::string>> IxmlMirror(std::string_view body);

// A position in samples as "hh:mm:ss.mmm" at `sampleRate` frames per second.
std::string FormatTimecode(std::uint64_t samples, std::uint32_t sampleRate);

}  // namespace twinlace::bext
