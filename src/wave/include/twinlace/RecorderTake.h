#pragma once

#include <filesystem>
#include <vector>

namespace twinlace {

// Whether the iXML of each of `tracks` (mono files numbered as one recorder's
// tracks) says they are one take: one FILE_SET FAMILY_UID in all (as a
// recorder and a split write it), or one SCENE and TAKE in all with a
// TRACK_COUNT that is the number of files. Names alone never do: demo_1.wav
// and demo_2.wav may be two songs. A file that cannot be read says nothing.
bool SayOneTake(const std::vector<std::filesystem::path>& tracks);

}  // namespace twinlace
