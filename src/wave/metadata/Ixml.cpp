#include "Ixml.h"

#include "Bext.h"
#include "Messages.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>
#include <sstream>

namespace twinlace::ixml {
namespace {

// Everything the document holds is kept (comments, whitespace between
// elements), so the output reads like the input; line ends are read as an
// XML reader reads them (CR LF as LF), so a CR that remains was written as
// &#13; and is written so again.
constexpr unsigned ParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;

// Loudness measured on one channel says nothing true of two.
constexpr std::array<std::string_view, 5> LoudnessMirror = {"BWF_LOUDNESS_VALUE", "BWF_LOUDNESS_RANGE",
                                                            "BWF_MAX_TRUE_PEAK_LEVEL", "BWF_MAX_MOMENTARY_LOUDNESS",
                                                            "BWF_MAX_SHORT_TERM_LOUDNESS"};

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || text.size() - at < length) return false;
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        at += length;
    }
    return true;
}

// The encoding the XML declaration names, in lower case; empty where it names none.
std::string DeclaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const std::size_t name = declaration.find("encoding");
    if (name == std::string_view::npos) return {};
    const std::size_t quote = declaration.find_first_of("\"'", name);
    if (quote == std::string_view::npos) return {};
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    std::string encoding(declaration.substr(quote + 1, close == std::string_view::npos ? 0 : close - quote - 1));
    for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encoding;
}

// The iXML as a document, or nothing where it cannot be read truly: no
// well-formed XML, bytes that are not the UTF-8 it is read as (or, under
// another declared encoding, anything but ASCII), or a DOCTYPE that declares
// entities (or points to a DTD that may): pugixml leaves their references as
// text, which would be written back as other text.
std::optional<pugi::xml_document> Parse(std::string_view body) {
    // Writers pad the chunk with zero bytes after the text.
    const std::string_view text = body.substr(0, body.find('\0'));
    if (!IsUtf8(text)) return std::nullopt;
    if (const std::string encoding = DeclaredEncoding(text); !encoding.empty() && encoding != "utf-8" && encoding != "utf8" &&
                                                              std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
        return std::nullopt;
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size(), ParseOptions, pugi::encoding_utf8)) return std::nullopt;
    if (!document.document_element()) return std::nullopt;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_doctype) continue;
        const std::string_view doctype = node.value();
        for (const std::string_view defines : {"ENTITY", "SYSTEM", "PUBLIC"})
            if (doctype.find(defines) != std::string_view::npos) return std::nullopt;
    }
    return document;
}

// Elements are found by their local name: a root written as x:BWFXML is iXML too.
std::string_view LocalName(const pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string PrefixOf(const pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
}

std::vector<pugi::xml_node> Children(const pugi::xml_node parent, std::string_view local) {
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child) == local) found.push_back(child);
    return found;
}

pugi::xml_node Child(const pugi::xml_node parent, std::string_view local) {
    const auto found = Children(parent, local);
    return found.empty() ? pugi::xml_node() : found.front();
}

std::string_view Text(const pugi::xml_node parent, std::string_view local) {
    return Child(parent, local).text().get();
}

// The child named `local` (in the parent's prefix when it has none yet), holding `value`.
void SetChild(pugi::xml_node parent, std::string_view local, const std::string& value) {
    pugi::xml_node child = Child(parent, local);
    if (!child) child = parent.append_child((PrefixOf(parent) + std::string(local)).c_str());
    child.text().set(value.c_str());
}

void RemoveChildren(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node child : Children(parent, local)) parent.remove_child(child);
}

// The one track in `tracks` for which `matches` holds, or none.
template <typename TTest>
pugi::xml_node OnlyMatch(const std::vector<pugi::xml_node>& tracks, TTest matches) {
    pugi::xml_node found;
    for (pugi::xml_node track : tracks) {
        if (!matches(track)) continue;
        if (found) return {};
        found = track;
    }
    return found;
}

// FILE_SET_INDEX counts from 1, or from A in older files.
std::optional<int> FileSetIndex(const pugi::xml_node root) {
    const std::string_view text = Text(Child(root, "FILE_SET"), "FILE_SET_INDEX");
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') return text[0] - 'A' + 1;
    int index = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || index > 9999) return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return text.empty() ? std::nullopt : std::optional<int>(index);
}

// Whether the track's FUNCTION is the marker's speaker: "LEFT" or "L-5.1" for L, "LFE-5.1" for LFE.
bool StatesMarker(const pugi::xml_node track, const std::string& marker) {
    const std::string_view function = Text(track, "FUNCTION");
    return (marker == "L" && function == "LEFT") || (marker == "R" && function == "RIGHT") ||
           function.starts_with(marker + "-");
}

struct TTrackChoice {
    pugi::xml_node track;     // the file's own track, or none
    std::size_t listed = 0;   // tracks in its list
};

// A mono file's own track: the only one; the one at INTERLEAVE_INDEX 1 of a
// one-track list; the one FILE_SET or the name's marker points to.
TTrackChoice OwnTrack(const pugi::xml_node root, const std::optional<std::string>& marker) {
    const auto tracks = Children(Child(root, "TRACK_LIST"), "TRACK");
    TTrackChoice choice{{}, tracks.size()};
    if (tracks.size() == 1) choice.track = tracks.front();
    if (!choice.track && Text(Child(root, "TRACK_LIST"), "TRACK_COUNT") == "1")
        choice.track = OnlyMatch(tracks, [](auto track) { return Text(track, "INTERLEAVE_INDEX") == "1"; });
    if (const auto index = FileSetIndex(root); !choice.track && index)
        choice.track = OnlyMatch(tracks, [&](auto track) { return Text(track, "INTERLEAVE_INDEX") == std::to_string(*index); });
    if (!choice.track && marker) choice.track = OnlyMatch(tracks, [&](auto track) { return StatesMarker(track, *marker); });
    return choice;
}

// A recorder's track number as a file's name gives it ("3" for take_3.wav).
std::optional<std::string> TrackNumber(const std::optional<std::string>& marker) {
    if (!marker || marker->empty() || !std::all_of(marker->begin(), marker->end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return marker;
}

void AddTrack(pugi::xml_node list, const TTrackChoice& choice, std::size_t position, const std::optional<std::string>& trackNumber,
              const std::string& subject, const std::string& role, std::vector<std::string>& warnings) {
    pugi::xml_node track = list.append_child((PrefixOf(list) + "TRACK").c_str());
    if (choice.track) {
        for (pugi::xml_node field : choice.track.children())
            if (field.type() == pugi::node_element) track.append_copy(field);
    } else if (choice.listed > 1) {
        warnings.push_back(messages::IxmlTrackNotKnown(subject, choice.listed));
    }
    // CHANNEL_INDEX is the recorder's track number and FUNCTION the role the
    // recording states: both stay; only the position in this file is new. A
    // track the iXML does not number keeps the number its name gives.
    if (Text(track, "CHANNEL_INDEX").empty()) SetChild(track, "CHANNEL_INDEX", trackNumber.value_or(std::to_string(position)));
    SetChild(track, "INTERLEAVE_INDEX", std::to_string(position));
    if (Text(track, "FUNCTION").empty() && !role.empty()) SetChild(track, "FUNCTION", role);
}

// The track of channel `channel` (from 0) of a file of `channels`: the one at
// its INTERLEAVE_INDEX, or at its place in a list that states none.
TTrackChoice TrackOfChannel(pugi::xml_node root, std::size_t channel, std::size_t channels) {
    const std::string position = std::to_string(channel + 1);
    const auto tracks = Children(Child(root, "TRACK_LIST"), "TRACK");
    TTrackChoice choice{OnlyMatch(tracks, [&](auto track) { return Text(track, "INTERLEAVE_INDEX") == position; }), tracks.size()};
    const bool listedInOrder = std::none_of(tracks.begin(), tracks.end(), [](auto track) { return Child(track, "INTERLEAVE_INDEX"); });
    if (!choice.track && listedInOrder && tracks.size() == channels) choice.track = tracks[channel];
    return choice;
}

// What describes the new file's audio as a whole: the bext mirrored (where
// the file has one), and no loudness measured on the source's, with a bext or
// without: the source's figures are not the new file's.
void DescribeNewAudio(pugi::xml_node root, std::optional<std::string_view> bext) {
    if (pugi::xml_node mirror = Child(root, "BEXT")) {
        if (bext)
            for (const auto& [name, value] : bext::IxmlMirror(*bext))
                if (Child(mirror, name)) SetChild(mirror, name, value);
        for (std::string_view name : LoudnessMirror) RemoveChildren(mirror, name);
    }
    RemoveChildren(root, "LOUDNESS");
}

// Spaces (or zero bytes, as the source had) up to the source's size, so that
// an editor that rewrites iXML in place still finds its room.
void KeepPadding(std::string& text, std::string_view source) {
    const std::size_t content = source.find_last_not_of(std::string_view(" \t\r\n\0", 5));
    const bool padded = content != std::string_view::npos && content + 1 < source.size();
    if (padded && text.size() < source.size()) text.append(source.size() - text.size(), source.back() == '\0' ? '\0' : ' ');
}

// The document as text, padded as `source` was. A declaration is written
// only when the input had one.
std::string Saved(const pugi::xml_document& document, std::string_view source) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // A CR still in the text was a character reference (line ends were read
    // as LF): written raw, a reader would take it for part of a line end.
    std::string text;
    for (const char c : out.str()) {
        if (c == '\r') text += "&#13;";
        else text += c;
    }
    KeepPadding(text, source);
    return text;
}

}  // namespace

std::vector<std::string> TrackFunctions(std::string_view body, std::size_t channels) {
    const auto document = Parse(body);
    if (!document) return {};
    const auto tracks = Children(Child(document->document_element(), "TRACK_LIST"), "TRACK");
    if (tracks.size() != channels) return {};
    std::vector<std::string> functions(channels);
    std::vector<bool> placed(channels, false);
    for (std::size_t i = 0; i < channels; ++i) {
        const std::string_view index = Text(tracks[i], "INTERLEAVE_INDEX");
        std::size_t place = i + 1;
        if (!index.empty()) {
            const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), place);
            if (error != std::errc{} || end != index.data() + index.size()) return {};
        }
        if (place < 1 || place > channels || placed[place - 1]) return {};
        placed[place - 1] = true;
        functions[place - 1] = Text(tracks[i], "FUNCTION");
    }
    return functions;
}

std::optional<TTake> TakeOf(std::string_view body) {
    const auto document = Parse(body);
    if (!document) return std::nullopt;
    const pugi::xml_node root = document->document_element();
    return TTake{std::string(Text(Child(root, "FILE_SET"), "FAMILY_UID")), std::string(Text(root, "SCENE")),
                 std::string(Text(root, "TAKE")), std::string(Text(Child(root, "TRACK_LIST"), "TRACK_COUNT"))};
}

std::optional<TCombined> ForChannels(const std::vector<TSource>& channels, std::size_t base,
                                     const std::vector<std::string>& roles, std::optional<std::string_view> bext) {
    const std::string_view baseBody = *channels[base].body;
    auto document = Parse(baseBody);
    if (!document) return std::nullopt;
    pugi::xml_node root = document->document_element();
    // Each channel's own track, from its own iXML (the base's from the base).
    std::vector<std::optional<pugi::xml_document>> others(channels.size());
    std::vector<TTrackChoice> choices(channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (i == base) {
            choices[i] = OwnTrack(root, channels[i].marker);
        } else if (channels[i].body && (others[i] = Parse(*channels[i].body))) {
            choices[i] = OwnTrack(others[i]->document_element(), channels[i].marker);
        }
    }

    TCombined combined;
    const pugi::xml_node oldList = Child(root, "TRACK_LIST");
    const std::string listName = PrefixOf(root) + "TRACK_LIST";
    pugi::xml_node list = oldList ? root.insert_child_before(listName.c_str(), oldList) : root.append_child(listName.c_str());
    SetChild(list, "TRACK_COUNT", std::to_string(channels.size()));
    for (std::size_t i = 0; i < channels.size(); ++i)
        AddTrack(list, choices[i], i + 1, TrackNumber(channels[i].marker), channels[i].subject,
                 i < roles.size() ? roles[i] : std::string(), combined.warnings);
    if (oldList) root.remove_child(oldList);

    // The combined file is one new file: it belongs to no set of split files,
    // and it is not the file the source's FILE_UID names.
    RemoveChildren(root, "FILE_SET");
    if (Child(root, "FILE_UID")) SetChild(root, "FILE_UID", NewUid());
    DescribeNewAudio(root, bext);

    combined.body = Saved(*document, baseBody);
    return combined;
}

std::optional<std::string> RecorderTrack(std::string_view body, std::size_t channel, std::size_t channels) {
    const auto document = Parse(body);
    if (!document) return std::nullopt;
    const std::string index(Text(TrackOfChannel(document->document_element(), channel, channels).track, "CHANNEL_INDEX"));
    return index.empty() ? std::nullopt : std::optional<std::string>(index);
}

std::optional<std::string> ForSplitChannel(std::string_view body, std::size_t channel, std::size_t channels,
                                           const std::string& role, const std::string& family,
                                           std::optional<std::string_view> bext) {
    auto document = Parse(body);
    if (!document) return std::nullopt;
    pugi::xml_node root = document->document_element();
    const std::string position = std::to_string(channel + 1);
    const pugi::xml_node oldList = Child(root, "TRACK_LIST");
    const TTrackChoice choice = TrackOfChannel(root, channel, channels);

    const std::string listName = PrefixOf(root) + "TRACK_LIST";
    pugi::xml_node list = oldList ? root.insert_child_before(listName.c_str(), oldList) : root.append_child(listName.c_str());
    SetChild(list, "TRACK_COUNT", "1");
    const bool statesIndex = choice.track && !Text(choice.track, "CHANNEL_INDEX").empty();
    std::vector<std::string> ignored;  // a list without this channel's track: the track starts anew
    AddTrack(list, choice, 1, std::nullopt, "", role, ignored);
    // The recorder's track number, where none is stated: the channel's place in the file split.
    if (!statesIndex) SetChild(Child(list, "TRACK"), "CHANNEL_INDEX", position);
    if (oldList) root.remove_child(oldList);

    RemoveChildren(root, "FILE_SET");
    const std::string setName = PrefixOf(root) + "FILE_SET";
    pugi::xml_node set = root.append_child(setName.c_str());
    SetChild(set, "TOTAL_FILES", std::to_string(channels));
    SetChild(set, "FAMILY_UID", family);
    SetChild(set, "FILE_SET_INDEX", position);
    SetChild(root, "FILE_UID", NewUid());
    DescribeNewAudio(root, bext);
    return Saved(*document, body);
}

std::string NewUid() {
    std::random_device random;
    std::string uid;
    for (int part = 0; part < 4; ++part) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(random()));
        uid += hex;
    }
    return uid;
}

}  // namespace twinlace::ixml
