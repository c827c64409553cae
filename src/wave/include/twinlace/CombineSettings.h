#pragma once

#include "ChannelLayout.h"

#include <optional>
#include <string>
#include <vector>

namespace twinlace {

// How a refusal names the channel files it is about.
enum class TRefusalNames {
    Sides,      // a pair by its sides alone, as the pair window says it ("Left channel not mono")
    Paths,      // each file by its path as given, with what differs (the command line)
    FileNames,  // each file by its name, with what differs: a batch's lines name the set already
};

// What a caller may ask of a combine beyond its files.
struct TCombineSettings {
    bool carryMetadata = true;  // the channel files' bext, iXML, LIST INFO, markers and loops
    // For more than two channels: their speakers, iXML FUNCTIONs and the
    // coding history's mode; without one the file names no speakers.
    std::optional<TChannelLayout> layout;
    bool storeMd5 = false;  // an `MD5 ` chunk of the samples, hashed as they are written
    bool loudness = false;  // EBU R128 measured as they are written, into bext
    // Each input's channel marker as its name gives it ("L", "LFE"), or none:
    // a polyphonic iXML's track of each channel is found by it. Empty: none.
    std::vector<std::optional<std::string>> markers;
    // How refusals name the files: more than two are always named, by
    // path unless FileNames asks.
    TRefusalNames refusalNames = TRefusalNames::Sides;
};

// Why a combine cannot be done as asked, in the user's words, and whether
// the user's naming its layout would settle it (each front end says how).
struct TRefusal {
    std::string message;
    bool layoutWouldSettle = false;
};

}  // namespace twinlace
