#pragma once

#include <twinlace/Loudness.h>

#include <string>

namespace twinlace::batch {

// One figure to the tenth, as meters show it ("-23.0 LUFS"; "-inf LUFS" for no level).
std::string FigureText(double value, const char* unit);

// "-23.0 LUFS, range 4.2 LU, true peak -1.3 dBTP, momentary max -18.2 LUFS, short-term max -20.1 LUFS"
std::string LoudnessText(const TLoudness& loudness);

// {"integrated":-23.0,"range":4.2,"truePeak":-1.3,"momentaryMax":-18.2,"shortTermMax":-20.1};
// a level there is none of (silence) is null.
std::string LoudnessJson(const TLoudness& loudness);

}  // namespace twinlace::batch
