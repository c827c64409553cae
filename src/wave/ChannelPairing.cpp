/*
 * Finds which files are the left and right channels of one recording, going by their names alone.
 * PairChannelFiles reads a mark from each name with ReadChannelMark, groups the files by folder,
 * stem, separator and extension, and pairs each group that has exactly one file per side. The rest
 * are listed as unpaired with a reason. Pairs that would write the same output are refused in a
 * last pass, which needs the complete list.
 */
#include "ChannelPairing.h"

#include "Messages.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace twinlace {
namespace {

namespace fs = std::filesystem;
using String = fs::path::string_type;
using Char = fs::path::value_type;

// Changes only the ASCII letters A to Z, so the result does not depend on the locale.
Char Lower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// The ending must be given in lower case, because only the text is lowered before comparing.
bool EndsWithIgnoringCase(const String& text, const char* ascii) {
    const String tail(ascii, ascii + std::char_traits<char>::length(ascii));
    // Without this a short name would put the start of the comparison before the beginning of the
    // text.
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](Char a, Char b) { return a == Lower(b); });
}

bool IsSeparator(Char c) {
    return c == Char('.') || c == Char('_') || c == Char('-') || c == Char(' ');
}

fs::path::string_type OutputName(const TChannelMark& mark) {
    const char* suffix = ".stereo.wav";
    return mark.stem + String(suffix, suffix + std::char_traits<char>::length(suffix));
}

// Files that pair with each other: one folder, one stem, one separator, one extension.
using TPairKey = std::tuple<fs::path, String, Char, String>;

// Each side is a list because several files can share a key: "song.L.wav" and "song.l.wav" differ
// only in the letter's case, which the key leaves out.
struct TSides {
    std::vector<fs::path> left, right;
    TChannelMark mark;
};

}  // namespace

std::optional<TChannelMark> ReadChannelMark(const fs::path& path) {
    const String name = path.filename().native();
    constexpr std::size_t ExtensionLength = 4;  // ".wav"
    if (!EndsWithIgnoringCase(name, ".wav") || EndsWithIgnoringCase(name, ".stereo.wav")) return std::nullopt;
    // The shortest name accepted has 7 characters, such as "a.L.wav"; this also keeps the indexes
    // below within the name.
    if (name.size() < ExtensionLength + 3) return std::nullopt;  // a stem of one character at least
    // In "song.L.wav", of 10 characters, the letter is at 5 and the separator at 4, leaving the
    // stem "song" and the extension ".wav".
    const std::size_t letterAt = name.size() - ExtensionLength - 1;
    const Char letter = Lower(name[letterAt]);
    const Char separator = name[letterAt - 1];
    if ((letter != Char('l') && letter != Char('r')) || !IsSeparator(separator)) return std::nullopt;
    return TChannelMark{name.substr(0, letterAt - 1), separator, name.substr(letterAt + 1),
                        letter == Char('l') ? TChannelSide::Left : TChannelSide::Right};
}

TPairing PairChannelFiles(const std::vector<TCandidate>& candidates, const std::optional<fs::path>& outputFolder) {
    TPairing pairing;
    std::map<TPairKey, TSides> groups;
    for (const auto& candidate : candidates) {
        const auto mark = ReadChannelMark(candidate.path);
        if (!mark) {
            // Files found by a scan without a mark are ignored; only those the user named are
            // reported.
            if (candidate.named) pairing.unpaired.push_back({candidate.path, std::string(messages::NoChannelMarker)});
            continue;
        }
        // Stem and extension keep their case in the key, so "song.L.wav" does not pair with
        // "Song.R.wav" or "song.R.WAV".
        auto& sides = groups[{candidate.path.parent_path(), mark->stem, mark->separator, mark->extension}];
        // Each file overwrites the mark, which does no harm: only its stem is used later, and that
        // is the same throughout the group.
        sides.mark = *mark;
        (mark->side == TChannelSide::Left ? sides.left : sides.right).push_back(candidate.path);
    }

    for (auto& [key, sides] : groups) {
        if (sides.left.size() == 1 && sides.right.size() == 1) {
            const fs::path folder = outputFolder ? *outputFolder : std::get<0>(key);
            pairing.pairs.push_back({sides.left[0], sides.right[0], folder / OutputName(sides.mark), std::nullopt});
            continue;
        }
        // With two left files and one right there is no telling which belongs to it, so all three
        // stay unpaired.
        const bool ambiguous = sides.left.size() > 1 || sides.right.size() > 1;
        for (const auto* files : {&sides.left, &sides.right})
            for (const auto& file : *files)
                pairing.unpaired.push_back(
                    {file, std::string(ambiguous ? messages::AmbiguousPartner
                                                 : files == &sides.left ? messages::NoRightPartner
                                                                        : messages::NoLeftPartner)});
    }

    // Two pairs must never write one file: neither is combined.
    std::map<fs::path, int> writers;
    // All outputs are counted before any pair is judged, so the first of two rivals is refused as
    // well. With one output folder, "a/song.L.wav" and "b/song.L.wav" with their partners both
    // lead to "song.stereo.wav". Normalising makes "./x" and "x" count as one path.
    for (const auto& pair : pairing.pairs) ++writers[pair.output.lexically_normal()];
    for (auto& pair : pairing.pairs)
        if (writers[pair.output.lexically_normal()] > 1) pair.refusal = messages::SameOutput(pair.output);

    const auto byLeft = [](const TChannelPair& a, const TChannelPair& b) { return a.left < b.left; };
    // The groups come out in key order, which can differ from the order of the full paths.
    std::sort(pairing.pairs.begin(), pairing.pairs.end(), byLeft);
    std::sort(pairing.unpaired.begin(), pairing.unpaired.end(),
              [](const TUnpairedFile& a, const TUnpairedFile& b) { return a.path < b.path; });
    return pairing;
}

}  // namespace twinlace
