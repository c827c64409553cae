/*
 * Turns a loudness measurement into report text in two forms: a line for people, in tenths with
 * units, and a JSON object for programs, in hundredths. Each figure goes through a helper that
 * rounds first and formats second, and that gives a value that is not finite a fixed text instead
 * of a number.
 */
#include "LoudnessReport.h"

#include <cmath>
#include <cstdio>

namespace twinlace::batch {
namespace {

// To the hundredth, for programs; null where there is no level.
std::string Number(double value) {
    if (!std::isfinite(value)) return "null";
    // Rounded before printing so that -0.004 becomes -0.0, which compares equal to 0 and is
    // printed as 0.00, not -0.00.
    const double hundredths = std::round(value * 100) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", hundredths == 0 ? 0.0 : hundredths);
    return text;
}

}  // namespace

std::string FigureText(double value, const char* unit) {
    if (!std::isfinite(value)) return std::string("-inf ") + unit;
    const double tenths = std::round(value * 10) / 10;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", tenths == 0 ? 0.0 : tenths, unit);
    return text;
}

std::string LoudnessText(const TLoudness& loudness) {
    return FigureText(loudness.integrated, "LUFS") + ", range " + FigureText(loudness.range, "LU") + ", true peak " +
           FigureText(loudness.truePeak, "dBTP") + ", momentary max " + FigureText(loudness.momentaryMax, "LUFS") + ", short-term max " +
           FigureText(loudness.shortTermMax, "LUFS");
}

std::string LoudnessJson(const TLoudness& loudness) {
    return "{\"integrated\":" + Number(loudness.integrated) + ",\"range\":" + Number(loudness.range) +
           ",\"truePeak\":" + Number(loudness.truePeak) + ",\"momentaryMax\":" + Number(loudness.momentaryMax) +
           ",\"shortTermMax\":" + Number(loudness.shortTermMax) + "}";
}

}  // namespace twinlace::batch
