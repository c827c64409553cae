#include "ChannelPairing.h"

#include "FileNames.h"
#include "HeldFolder.h"
#include "Messages.h"
#include "WaveError.h"
#include "WaveFormat.h"
#include "WaveMetadata.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace twinlace {
namespace {

namespace fs = std::filesystem;
using String = fs::path::string_type;
using Char = fs::path::value_type;

Char Lower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

String Literal(const char* ascii) {
    return String(ascii, ascii + std::char_traits<char>::length(ascii));
}

bool EndsWithIgnoringCase(const String& text, const char* ascii) {
    const String tail = Literal(ascii);
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](Char a, Char b) { return a == Lower(b); });
}

bool IsSeparator(Char c) {
    return c == Char('.') || c == Char('_') || c == Char('-') || c == Char(' ');
}

// `text` as a marker, when it is one: markers are ASCII on every platform.
std::optional<std::string> MarkerIn(const String& text) {
    std::string ascii;
    for (const Char c : text) {
        if (c < Char(0x21) || c > Char(0x7E)) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    return CanonicalMarker(ascii);
}

struct TTrackToken {
    unsigned number = 0;
    bool letter = false;
};

// `text` as a recorder's track: 1 to 64 in digits (01 too), after "Tr" in any
// case, or one letter counting on from 9 (A is 10).
std::optional<TTrackToken> TrackIn(const String& text) {
    String digits = text;
    if (digits.size() > 2 && Lower(digits[0]) == Char('t') && Lower(digits[1]) == Char('r')) digits.erase(0, 2);
    if (digits.size() == 1 && Lower(digits[0]) >= Char('a') && Lower(digits[0]) <= Char('z'))
        return digits == text ? std::optional(TTrackToken{10u + static_cast<unsigned>(Lower(digits[0]) - Char('a')), true})
                              : std::nullopt;
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    unsigned number = 0;
    for (const Char c : digits) {
        if (c < Char('0') || c > Char('9')) return std::nullopt;
        number = number * 10 + static_cast<unsigned>(c - Char('0'));
    }
    if (number < 1 || number > 64) return std::nullopt;
    return TTrackToken{number, false};
}

// What a combine puts after the stem of its output: "stereo", "poly" and
// each layout's name ("5.1", "7.1.4").
const std::vector<std::string>& OutputSuffixes() {
    static const std::vector<std::string> suffixes = [] {
        std::vector<std::string> all = {"stereo", TracksLayout({}).name};
        for (const auto& layout : KnownLayouts()) all.push_back(layout.name);
        return all;
    }();
    return suffixes;
}

// Whether `name` is what a combine writes: "<stem>.stereo.wav", ".poly.wav", ".5.1.wav" ...
// (asked of every file a batch scans: the endings are made once).
bool IsCombineOutput(const String& name) {
    static const std::vector<std::string> endings = [] {
        std::vector<std::string> all;
        for (const auto& suffix : OutputSuffixes()) all.push_back("." + suffix + ".wav");
        return all;
    }();
    return std::any_of(endings.begin(), endings.end(), [&](const std::string& ending) {
        return name.size() > ending.size() && EndsWithIgnoringCase(name, ending.c_str());
    });
}

// Where a marker stands in WAVE order.
std::size_t MarkerRank(const std::string& marker) {
    const auto& order = ChannelMarkers();
    return static_cast<std::size_t>(
        std::find_if(order.begin(), order.end(), [&](const TChannelMarker& known) { return known.name == marker; }) -
        order.begin());
}

void SortMarkers(std::vector<std::string>& markers) {
    std::sort(markers.begin(), markers.end(),
              [](const std::string& a, const std::string& b) { return MarkerRank(a) < MarkerRank(b); });
}

struct TMarkedFile {
    fs::path path;
    std::string marker;  // empty for a track alone
    std::optional<unsigned> track;
    bool trackByLetter = false;
    bool named = false;  // by the user, in a batch
};

// Whether two or more files are all a recorder's tracks: numbered, with
// letters only in a take that has all of 1 to 9.
bool AreTracks(const std::vector<TMarkedFile>& files) {
    std::vector<bool> numbered(10, false);
    bool letters = false, digits = false;
    for (const auto& file : files) {
        if (!file.track) return false;
        letters = letters || file.trackByLetter;
        if (!file.trackByLetter) digits = true;
        if (!file.trackByLetter && *file.track <= 9) numbered[*file.track] = true;
    }
    return files.size() >= 2 && digits &&
           (!letters || std::find(numbered.begin() + 1, numbered.end(), false) == numbered.end());
}

// A take's files in track order, or the first two that are one track, and
// the tracks missing between 1 and the last.
struct TTake {
    std::vector<TMarkedFile> files;
    std::vector<unsigned> tracks;
    std::optional<std::pair<std::size_t, std::size_t>> twice;
    std::vector<unsigned> missing;
};

TTake TakeOf(std::vector<TMarkedFile> files) {
    std::stable_sort(files.begin(), files.end(), [](const TMarkedFile& a, const TMarkedFile& b) { return *a.track < *b.track; });
    TTake take{std::move(files), {}, std::nullopt, {}};
    for (std::size_t i = 0; i < take.files.size(); ++i) {
        take.tracks.push_back(*take.files[i].track);
        if (i > 0 && take.tracks[i] == take.tracks[i - 1] && !take.twice) take.twice = std::pair{i - 1, i};
    }
    for (unsigned track = 1; track < take.tracks.back(); ++track)
        if (!std::binary_search(take.tracks.begin(), take.tracks.end(), track)) take.missing.push_back(track);
    return take;
}

// A take of two tracks is written as a pair is; more make a poly file.
TChannelLayout TakeLayout(const std::vector<unsigned>& tracks) {
    if (tracks.size() != 2) return TracksLayout(tracks);
    TChannelLayout pair = *LayoutNamed("stereo");
    pair.markers = {std::to_string(tracks[0]), std::to_string(tracks[1])};
    return pair;
}

std::vector<fs::path> PathsOf(const std::vector<TMarkedFile>& files) {
    std::vector<fs::path> paths;
    for (const auto& file : files) paths.push_back(file.path);
    return paths;
}

// The first two files that carry the same marker.
std::optional<std::pair<std::size_t, std::size_t>> SameMarker(const std::vector<TMarkedFile>& files) {
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (files[i].marker == files[j].marker) return std::pair{i, j};
    return std::nullopt;
}

std::vector<std::string> MarkersOf(const std::vector<TMarkedFile>& files) {
    std::vector<std::string> markers;
    for (const auto& file : files) markers.push_back(file.marker);
    SortMarkers(markers);
    return markers;
}

std::vector<fs::path> LayoutOrder(const std::vector<TMarkedFile>& files, const TChannelLayout& layout) {
    std::vector<fs::path> ordered;
    for (const auto& marker : layout.markers)
        for (const auto& file : files)
            if (file.marker == marker) ordered.push_back(file.path);
    return ordered;
}

fs::path OutputName(const String& stem, const TChannelLayout& layout) {
    return stem + Literal(".") + fs::path(layout.name).native() + Literal(".wav");
}

// The stem of a file a forced layout takes: its name without marker, or
// without extension when it has no marker.
String StemOf(const fs::path& file) {
    if (const auto mark = ReadChannelMark(file)) return mark->stem;
    return file.stem().native();
}

// A folder as the file system knows it: "", "." and "./x/.." are one folder,
// and so are a folder and a link to it. One that is there by its identity,
// asked through the opening of the folder above while the run holds it; one
// still to be made (a dry run's output folder) by its path.
fs::path Identity(const fs::path& path) {
    if (TFileIdentity identity; FolderIdentityAt(path, identity))
        return "<folder " + std::to_string(identity.device) + ":" + std::to_string(identity.index) + ">";
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error) return path.lexically_normal();
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

String LowerCase(String text) {
    for (auto& c : text) c = Lower(c);
    return text;
}

// Files that group with each other: one folder, one stem, one separator, one
// extension in any case.
using TGroupKey = std::tuple<fs::path, String, Char, String>;

struct TGroup {
    fs::path folder;  // as the first file spells it
    std::vector<TMarkedFile> files;
};

bool OnlyLeftAndRight(const std::vector<TMarkedFile>& files) {
    return std::all_of(files.begin(), files.end(), [](const TMarkedFile& f) { return f.marker == "L" || f.marker == "R"; });
}

// Why the files of a pair-like group (only L and R markers) make no pair.
void ReportUnpaired(const std::vector<TMarkedFile>& files, std::vector<TUnpairedFile>& unpaired) {
    if (OnlyLeftAndRight(files)) {
        const auto count = [&](const char* marker) {
            return std::count_if(files.begin(), files.end(), [&](const TMarkedFile& f) { return f.marker == marker; });
        };
        const auto lefts = count("L"), rights = count("R");
        for (const auto& file : files) {
            const bool left = file.marker == "L";
            const auto partners = left ? rights : lefts;
            // The doubled channel's files are the ambiguous ones; a file of the other is named for them.
            std::string_view reason = (left ? lefts : rights) > 1 ? messages::AmbiguousPartner
                                      : partners > 1            ? (left ? messages::ManyRightPartners : messages::ManyLeftPartners)
                                      : left                    ? messages::NoRightPartner
                                                                : messages::NoLeftPartner;
            unpaired.push_back({file.path, std::string(reason)});
        }
        return;
    }
    const auto twice = SameMarker(files);
    const std::string reason = twice ? messages::SetMarkedTwice(files[twice->first].marker)
                                     : messages::SetWithoutLayout(MarkersOf(files));
    for (const auto& file : files) unpaired.push_back({file.path, reason});
}

}  // namespace

std::optional<TChannelMark> ReadChannelMark(const fs::path& path) {
    const String name = path.filename().native();
    constexpr std::size_t ExtensionLength = 4;  // ".wav"
    if (!HasWavName(path) || IsCombineOutput(name)) return std::nullopt;
    const String base = name.substr(0, name.size() - ExtensionLength);
    const auto separatorAt = std::find_if(base.rbegin(), base.rend(), IsSeparator);
    if (separatorAt == base.rend()) return std::nullopt;
    const auto markerAt = static_cast<std::size_t>(base.rend() - separatorAt);  // just behind the separator
    if (markerAt < 2) return std::nullopt;  // a stem of one character at least
    const String token = base.substr(markerAt);
    auto marker = MarkerIn(token);
    const auto track = TrackIn(token);
    if (!marker && !track) return std::nullopt;
    TChannelMark mark{base.substr(0, markerAt - 1), base[markerAt - 1], name.substr(base.size()), marker.value_or(""), {}, false};
    if (track) mark.track = track->number, mark.trackByLetter = track->letter;
    return mark;
}

std::vector<std::optional<std::string>> MarkersInNames(const std::vector<fs::path>& files) {
    std::vector<std::optional<std::string>> markers;
    for (const auto& file : files) {
        auto mark = ReadChannelMark(file);
        if (!mark) markers.emplace_back();
        else if (!mark->marker.empty()) markers.emplace_back(std::move(mark->marker));
        else markers.emplace_back(std::to_string(*mark->track));
    }
    return markers;
}

fs::path PairOutputName(const fs::path& left) {
    const auto mark = ReadChannelMark(left);
    // A letter is a track only in a take of ten or more: alone, it is part of the name.
    if (!mark || (mark->marker.empty() && mark->trackByLetter)) return MakeStereoName(left);
    return left.parent_path() / OutputName(mark->stem, *LayoutNamed("stereo"));
}

TCombineSettings SettingsFor(const TChannelSet& set, bool carryMetadata) {
    TCombineSettings settings;
    settings.carryMetadata = carryMetadata;
    settings.layout = set.layout;
    settings.markers = set.markers;
    return settings;
}

namespace {

// Whether `file` is a WAV file of more than one channel: an output, never a channel.
bool HoldsChannels(const fs::path& file) {
    try {
        return ScanWave(file).info.nChannels > 1;
    } catch (const TWaveError&) {
        return false;  // unreadable or missing: refused for its name, as any unmarked file
    }
}

// Files put in WAVE order by their markers carry the layout's markers.
std::vector<std::optional<std::string>> MarkersOfLayout(const TChannelLayout& layout) {
    return {layout.markers.begin(), layout.markers.end()};
}

}  // namespace

std::variant<TChannelSet, TRefusal> OrderChannelFiles(const std::vector<fs::path>& files,
                                                      const std::optional<TChannelLayout>& layout, bool leaveOutOwnOutput) {
    if (layout) {
        TChannelLayout forced = *layout;
        // Each file with the track number its name gives alone, if any.
        std::vector<std::pair<std::optional<unsigned>, fs::path>> numbered;
        for (const auto& file : files) {
            const auto mark = ReadChannelMark(file);
            numbered.emplace_back(mark && mark->marker.empty() ? mark->track : std::nullopt, file);
        }
        // Files that all carry one go by it, never by text (a glob gives 1, 10, 11, 2 ...); others as given.
        if (std::all_of(numbered.begin(), numbered.end(), [](const auto& file) { return file.first.has_value(); }))
            std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        std::vector<fs::path> given;
        std::vector<unsigned> tracks;  // by its name, or its place
        for (const auto& [track, file] : numbered) {
            given.push_back(file);
            tracks.push_back(track.value_or(static_cast<unsigned>(tracks.size() + 1)));
        }
        if (forced.kind == TChannelLayout::TKind::Tracks) {
            forced = TracksLayout(tracks);
        } else if (layout->Channels() != files.size()) {
            return TRefusal{messages::LayoutTakes(layout->name, layout->Channels(), files.size())};
        }
        // Two channels are always written as a stereo pair.
        if (files.size() == 2 && forced.name != "stereo")
            return TRefusal{messages::PairIsStereo(forced.name)};
        auto markers = forced.kind == TChannelLayout::TKind::Tracks ? MarkersOfLayout(forced) : MarkersInNames(given);
        return TChannelSet{given, forced, given[0].parent_path() / OutputName(StemOf(given[0]), forced), std::nullopt,
                           std::move(markers)};
    }
    // Every marked file, for a take of tracks; those with a speaker's (or a
    // component's) marker and the rest, for a layout.
    std::vector<TMarkedFile> marked, speakers;
    std::vector<fs::path> unmarked, noSpeaker;
    for (const auto& file : files) {
        const auto mark = ReadChannelMark(file);
        if (mark) marked.push_back({file, mark->marker, mark->track, mark->trackByLetter});
        else unmarked.push_back(file);
        if (mark && !mark->marker.empty()) speakers.push_back(marked.back());
        else noSpeaker.push_back(file);
    }
    std::vector<fs::path> ordered;
    std::optional<TChannelLayout> found;
    if (AreTracks(marked)) {
        const TTake take = TakeOf(marked);
        if (take.twice)
            return TRefusal{messages::TrackTwice(take.files[take.twice->first].path, take.files[take.twice->second].path,
                                                 take.tracks[take.twice->first])};
        if (!take.missing.empty()) return TRefusal{messages::TracksMissing(take.tracks, take.missing), true};
        ordered = PathsOf(take.files);
        found = TakeLayout(take.tracks);
    } else {
        // A track among speakers is no speaker: those files are unmarked.
        unmarked = std::move(noSpeaker);
        if (const auto twice = SameMarker(speakers))
            return TRefusal{messages::MarkedTwice(speakers[twice->first].path, speakers[twice->second].path,
                                                  speakers[twice->first].marker)};
        found = LayoutOfMarkers(MarkersOf(speakers));
        if (!found && !unmarked.empty()) return TRefusal{messages::NoMarker(unmarked.front()), true};
        if (!found) return TRefusal{messages::NoLayoutForMarkers(MarkersOf(speakers)), true};
        ordered = LayoutOrder(speakers, *found);
    }
    const fs::path output = ordered[0].parent_path() / OutputName(StemOf(ordered[0]), *found);
    // A glob such as mix.*.wav, run again, takes the set's own output too:
    // by its name, or by its channels, which no channel file has.
    for (const auto& file : unmarked) {
        if (file.lexically_normal() != output.lexically_normal() && !HoldsChannels(file))
            return TRefusal{messages::NoMarker(file), true};
        if (!leaveOutOwnOutput) return TRefusal{messages::OwnOutputGiven(file)};
    }
    return TChannelSet{std::move(ordered), *found, output, std::nullopt, MarkersOfLayout(*found)};
}

namespace {

// The layout a file's channels are in: two plain channels are stereo; an
// extensible file's mask names one, or none; the B-format subtype names
// ambisonic components. Components in ACN order cannot be told from tracks
// by the header (both mask 0): they are numbered.
std::optional<TChannelLayout> LayoutOfFile(const TWaveInfo& info) {
    using TKind = TChannelLayout::TKind;
    if (info.nChannels == 2 && info.wFormatTag != wave_format::ExtensibleTag) return LayoutNamed("stereo");
    const TKind kind = info.Ambisonic ? TKind::BFormat : TKind::Speakers;
    for (const auto& layout : KnownLayouts())
        if (layout.kind == kind && layout.mask == info.dwChannelMask && layout.Channels() == info.nChannels) return layout;
    return std::nullopt;
}

}  // namespace

String SplitStem(const fs::path& input) {
    String stem = input.filename().native();
    if (EndsWithIgnoringCase(stem, ".wav")) stem.resize(stem.size() - 4);
    for (const auto& name : OutputSuffixes()) {
        const std::string tail = "." + name;
        if (stem.size() > tail.size() && EndsWithIgnoringCase(stem, tail.c_str())) {
            stem.resize(stem.size() - tail.size());
            break;
        }
    }
    return stem;
}

TSplitNames SplitNames(const fs::path& input, const TWaveInfo& info, Char separator, const fs::path& folder,
                       const std::vector<std::string>& functions) {
    TSplitNames names{{}, LayoutOfFile(info)};
    if (!names.layout && info.dwChannelMask == 0 && !functions.empty())
        for (const auto& layout : KnownLayouts())
            if (layout.kind == TChannelLayout::TKind::AmbisonicChannels && layout.functions == functions) names.layout = layout;
    const String stem = SplitStem(input);
    const std::size_t channels = info.nChannels;
    for (std::size_t channel = 0; channel < channels; ++channel) {
        std::string marker = names.layout ? names.layout->markers[channel] : std::to_string(channel + 1);
        if (!names.layout && channels >= 10 && channel < 9) marker = "0" + marker;
        names.files.push_back(folder / (stem + String(1, separator) + Literal(marker.c_str()) + Literal(".wav")));
    }
    return names;
}

fs::path CaseFolded(const fs::path& name) {
    return LowerCase(name.native());
}

TChannelSets GroupChannelFiles(const std::vector<TCandidate>& candidates, const std::optional<fs::path>& outputFolder,
                               const TOneTake& oneTake) {
    // A folder's identity is a call to the file system: asked once for each
    // folder, however many files it holds.
    std::map<fs::path, fs::path> folderIdentities;
    const auto folderIdentity = [&](const fs::path& folder) -> const fs::path& {
        auto [found, isNew] = folderIdentities.try_emplace(folder);
        if (isNew) found->second = Identity(folder);
        return found->second;
    };
    const auto folderOf = [](const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); };

    TChannelSets grouped;
    std::map<TGroupKey, TGroup> groups;
    for (const auto& candidate : candidates) {
        const auto mark = ReadChannelMark(candidate.path);
        if (!mark) {
            if (candidate.named) grouped.unpaired.push_back({candidate.path, std::string(messages::NoChannelMarker)});
            else grouped.unmarked.push_back(candidate.path);
            continue;
        }
        auto& group = groups[{folderIdentity(folderOf(candidate.path)), mark->stem, mark->separator, LowerCase(mark->extension)}];
        if (group.files.empty()) group.folder = candidate.path.parent_path();
        group.files.push_back({candidate.path, mark->marker, mark->track, mark->trackByLetter, candidate.named});
    }

    for (auto& [key, group] : groups) {
        const fs::path folder = outputFolder ? *outputFolder : group.folder;
        if (AreTracks(group.files)) {
            const TTake take = TakeOf(group.files);
            std::string reason;
            if (take.twice) reason = messages::TakeTrackTwice(take.tracks[take.twice->first]);
            else if (!take.missing.empty()) reason = messages::TakeTracksMissing(take.tracks, take.missing);
            else if (!oneTake || !oneTake(PathsOf(take.files))) reason = messages::NotOneTake;
            if (!reason.empty()) {
                for (const auto& file : take.files) grouped.unpaired.push_back({file.path, reason});
                continue;
            }
            const auto layout = TakeLayout(take.tracks);
            grouped.sets.push_back({PathsOf(take.files), layout, folder / OutputName(std::get<1>(key), layout), std::nullopt,
                                    MarkersOfLayout(layout)});
            continue;
        }
        // A track alone, or among speakers, is no channel file.
        auto& files = group.files;
        for (const auto& file : files) {
            if (!file.marker.empty()) continue;
            if (file.named) grouped.unpaired.push_back({file.path, std::string(messages::NoChannelMarker)});
            else grouped.unmarked.push_back(file.path);
        }
        std::erase_if(files, [](const TMarkedFile& file) { return file.marker.empty(); });
        if (files.empty()) continue;
        const auto layout = SameMarker(files) ? std::nullopt : LayoutOfMarkers(MarkersOf(files));
        if (!layout) {
            ReportUnpaired(files, grouped.unpaired);
            continue;
        }
        grouped.sets.push_back({LayoutOrder(files, *layout), *layout, folder / OutputName(std::get<1>(key), *layout),
                                std::nullopt, MarkersOfLayout(*layout)});
    }

    // Two sets must never write one file, however its folder is spelled, nor
    // two files whose names differ only in case (one file where case does not
    // count, as on exFAT, FAT and NTFS): neither is combined. (An output that
    // is a link is refused when written.)
    std::map<fs::path, int> writers;
    std::vector<fs::path> outputs;
    for (const auto& set : grouped.sets) {
        outputs.push_back(folderIdentity(folderOf(set.output)) / CaseFolded(set.output.filename()));
        ++writers[outputs.back()];
    }
    for (std::size_t i = 0; i < grouped.sets.size(); ++i)
        if (writers[outputs[i]] > 1) grouped.sets[i].refusal = messages::SameOutput(grouped.sets[i].output);
    // A set's output from an earlier run is that set's, told with it.
    std::erase_if(grouped.unmarked, [&](const fs::path& file) {
        return writers.contains(folderIdentity(folderOf(file)) / CaseFolded(file.filename()));
    });
    std::sort(grouped.unmarked.begin(), grouped.unmarked.end());

    std::sort(grouped.sets.begin(), grouped.sets.end(),
              [](const TChannelSet& a, const TChannelSet& b) { return a.files[0] < b.files[0]; });
    std::sort(grouped.unpaired.begin(), grouped.unpaired.end(),
              [](const TUnpairedFile& a, const TUnpairedFile& b) { return a.path < b.path; });
    return grouped;
}

}  // namespace twinlace
