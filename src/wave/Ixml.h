#pragma once

#include <optional>
#include <string>
#include <string_view>

// The production-sound "iXML" chunk.
namespace twinlace::ixml {

// The left channel's iXML for the stereo file: every element kept, except the
// track list, which now names two tracks: the left file's track as channel 1
// (LEFT) and the right file's (its name from `rightBody` when it has one) as
// channel 2 (RIGHT). Nothing when the left iXML is no well-formed XML.
std::optional<std::string> ForStereo(std::string_view leftBody, std::optional<std::string_view> rightBody);

}  // namespace twinlace::ixml
