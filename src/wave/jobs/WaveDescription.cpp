/*
 * Puts a sample format into words for display, adding only what departs from the plain case:
 * 32-bit float in 6 channels within RF64 gives "32-bit float, 6 channels, RF64".
 */
#include "WaveDescription.h"

namespace twinlace {

std::string DescribeSamples(const TOutputFormat& format, TContainer container) {
    std::string text = std::to_string(format.validBits) + "-bit";
    if (format.coding == TSampleCoding::Float) text += " float";
    switch (format.channels) {
    case 1: text += " mono"; break;
    case 2: text += " stereo"; break;
    default: text += ", " + std::to_string(format.channels) + " channels"; break;
    }
    if (container == TContainer::Rf64) text += ", RF64";
    return text;
}

}  // namespace twinlace
