/*
 * Turns a file's summary into a short text such as "24-bit mono" or "32-bit float, 6 channels,
 * RF64".
 */
#include "WaveDescription.h"

namespace twinlace {

std::string DescribeSamples(const TWaveInfo& info) {
    // Valid bits, not the container size: 24 valid bits stored in 32 read as "24-bit".
    std::string text = std::to_string(info.wValidBitsPerSample) + "-bit";
    if (info.Coding == TSampleCoding::Float) text += " float";
    switch (info.nChannels) {
    case 1: text += " mono"; break;
    case 2: text += " stereo"; break;
    default: text += ", " + std::to_string(info.nChannels) + " channels"; break;
    }
    if (info.Container == TContainer::Rf64) text += ", RF64";
    if (info.Container == TContainer::Bw64) text += ", BW64";
    if (info.Container == TContainer::W64) text += ", W64";
    return text;
}

}  // namespace twinlace
