/*
 * Checks how channel files are recognised by their names and put together: a name gives a stem, a
 * separator and a marker or track number, the markers of one stem give a layout, and the layout
 * gives the order of the files and the output's name. The tests follow that path from single names
 * through the layout table to files listed for one output and whole folders with many stems, and
 * end with splitting, which makes channel names from a file. The inputs are mostly plain paths
 * that need not exist; one case writes a real file, because its content decides.
 */
#include "ChannelPairing.h"
#include "Messages.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <map>

namespace twinlace {
namespace {

namespace fs = std::filesystem;
using namespace test;

// Compares the parts read from a name: the extension keeps its case, but the marker comes back in
// one canonical spelling, so Rrs gives Rsr and ltm gives Lts. Code that groups files can therefore
// compare markers directly.
TEST(ReadChannelMark, EveryMarkerInEitherCaseBeforeAWavExtension) {
    struct Case {
        const char* name;
        const char* stem;  // nullptr: no channel file
        char separator;
        const char* extension;
        const char* marker;
    };
    // Read by its last part alone, mix.5.1.wav would be track 1 of mix.5, but 5.1 is a layout's
    // name and the file is no channel. songL.wav lacks a separator, .L.wav lacks a stem, and in
    // /some/folder.L.wav/x_R.wav only the file's own name counts.
    const Case cases[] = {
        {"song.L.wav", "song", '.', ".wav", "L"},
        {"song.r.WAV", "song", '.', ".WAV", "R"},
        {"Ton 1 L.WAV", "Ton 1", ' ', ".WAV", "L"},
        {"mix_R.Wav", "mix", '_', ".Wav", "R"},
        {"take-l.wav", "take", '-', ".wav", "L"},
        {"mix_LFE.wav", "mix", '_', ".wav", "LFE"},
        {"mix.Lfe.wav", "mix", '.', ".wav", "LFE"},
        {"mix-ls.WAV", "mix", '-', ".WAV", "Ls"},
        {"mix Rrs.wav", "mix", ' ', ".wav", "Rsr"},
        {"mix.Lss.wav", "mix", '.', ".wav", "Lss"},
        {"mix.c.wav", "mix", '.', ".wav", "C"},
        {"mix.CS.wav", "mix", '.', ".wav", "Cs"},
        {"bed_Ltf.wav", "bed", '_', ".wav", "Ltf"},
        {"bed RTR.wav", "bed", ' ', ".wav", "Rtr"},
        {"bed-ltm.wav", "bed", '-', ".wav", "Lts"},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.R.wav", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5", '.', ".wav", "R"},
        {"a.b.c.L.wav", "a.b.c", '.', ".wav", "L"},
        {"/some/folder.L.wav/x_R.wav", "x", '_', ".wav", "R"},
        {"x.stereo.wav", nullptr, 0, nullptr, nullptr},
        {"x.L.stereo.wav", nullptr, 0, nullptr, nullptr},
        {"mix.5.1.wav", nullptr, 0, nullptr, nullptr},
        {"song.wav", nullptr, 0, nullptr, nullptr},
        {"L.wav", nullptr, 0, nullptr, nullptr},
        {".L.wav", nullptr, 0, nullptr, nullptr},
        {"songL.wav", nullptr, 0, nullptr, nullptr},
        {"song.L.mp3", nullptr, 0, nullptr, nullptr},
        {"song.QQ.wav", nullptr, 0, nullptr, nullptr},
        {"bed.7.1.4.wav", nullptr, 0, nullptr, nullptr},
        {"take.poly.WAV", nullptr, 0, nullptr, nullptr},
        {"hoa.ambix3.wav", nullptr, 0, nullptr, nullptr},
        {"amb_x.wav", "amb", '_', ".wav", "X"},
        {"amb.acn15.WAV", "amb", '.', ".WAV", "ACN15"},
        {"amb.ACN16.wav", nullptr, 0, nullptr, nullptr},
        {"mix.Lsx.wav", nullptr, 0, nullptr, nullptr},
        {"mix.\xC3\xA9.wav", nullptr, 0, nullptr, nullptr},
        {"song.L.wav.bak", nullptr, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto mark = ReadChannelMark(c.name);
        // Stops the test at a wrong verdict, since going on could build a path from nullptr.
        ASSERT_EQ(mark.has_value(), c.stem != nullptr) << c.name;
        if (!mark) continue;
        // Compared as paths: the texts are the platform's own (wide on Windows).
        EXPECT_EQ(fs::path(mark->stem), fs::path(c.stem)) << c.name;
        EXPECT_EQ(mark->separator, static_cast<fs::path::value_type>(c.separator)) << c.name;
        EXPECT_EQ(fs::path(mark->extension), fs::path(c.extension)) << c.name;
        EXPECT_EQ(mark->marker, c.marker) << c.name;
    }
}

// The command line names a pair's output as a batch does; names without a
// marker keep the rule of up to two extensions.
TEST(PairOutputName, TheLeftNameWithoutItsMarker) {
    // The output's extension is .wav in lower case even for Ton 1 L.WAV. take.1.wav loses two
    // extensions, so its number goes too, while x_q.wav loses one, because _q is neither a marker
    // nor an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"song.L.wav", "song.stereo.wav"},       {"/d/take_L.wav", "/d/take.stereo.wav"},
        {"Ton 1 L.WAV", "Ton 1.stereo.wav"},     {"mix-l.wav", "mix.stereo.wav"},
        {"a.b.L.wav", "a.b.stereo.wav"},         {"/d/song.wav", "/d/song.stereo.wav"},
        {"/d/take.1.wav", "/d/take.stereo.wav"}, {"x_q.wav", "x_q.stereo.wav"}, {"amb_W.wav", "amb.stereo.wav"},
    };
    for (const auto& [left, output] : cases) EXPECT_EQ(PairOutputName(left), fs::path(output)) << left;
}

// A recorder's tracks by number, "Tr" and number, or a letter past 9; the
// name also gives a speaker marker where the letter is one (C, also track 12).
TEST(ReadChannelMark, TrackNumbersInTheirSpellings) {
    struct Case {
        const char* name;
        const char* stem;  // nullptr: no channel file
        const char* marker;
        unsigned track;
        // True when the number was given as a letter: A is 10 and C is 12.
        bool letter;
    };
    // Numbers run from 1 to 64, and leading zeros do not count, so 01 is track 1. T01_C gives both
    // readings, the speaker C and track 12, and leaves the choice to whoever sees the other files
    // of the set.
    const Case cases[] = {
        {"T01_1.WAV", "T01", "", 1, false},       {"take.01.wav", "take", "", 1, false},
        {"Scene 4_Tr12.wav", "Scene 4", "", 12, false}, {"take-TR3.wav", "take", "", 3, false},
        {"T01_64.wav", "T01", "", 64, false},     {"T01_A.WAV", "T01", "", 10, true},
        {"T01_C.WAV", "T01", "C", 12, true},      {"T01_65.wav", nullptr, "", 0, false},
        {"T01_0.wav", nullptr, "", 0, false},     {"T01_Tr.wav", nullptr, "", 0, false},
        {"mix.5.1.wav", nullptr, "", 0, false},
    };
    for (const auto& c : cases) {
        const auto mark = ReadChannelMark(c.name);
        ASSERT_EQ(mark.has_value(), c.stem != nullptr) << c.name;
        if (!mark) continue;
        EXPECT_EQ(fs::path(mark->stem), fs::path(c.stem)) << c.name;
        EXPECT_EQ(mark->marker, c.marker) << c.name;
        EXPECT_EQ(mark->track, std::optional<unsigned>(c.track)) << c.name;
        EXPECT_EQ(mark->trackByLetter, c.letter) << c.name;
    }
}

// Markers are matched as a set, in any order, and must match a layout exactly. One too many is
// refused like one too few: with both Ls Rs and Lss Rss beside the front, no layout fits, although
// each pair alone makes a 5.1. A marker given twice makes none either.
TEST(ChannelLayout, MarkerSetsGiveTheirLayoutOrNone) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"R", "L"}, "stereo"},
        {{"LFE", "L", "R"}, "2.1"},
        {{"C", "R", "L"}, "3.0"},
        {{"L", "C", "R", "Cs"}, "4.0"},
        {{"Ls", "Rs", "L", "R"}, "quad"},
        {{"L", "C", "R", "Ls", "Rs"}, "5.0"},
        {{"L", "C", "R", "Ls", "Rs", "LFE"}, "5.1"},
        {{"L", "C", "R", "Lss", "Rss", "Lsr", "Rsr", "LFE"}, "7.1"},
        {{"Rts", "L", "R", "C", "LFE", "Ls", "Rs", "Lts"}, "5.1.2"},
        {{"Ltf", "Rtf", "Ltr", "Rtr", "L", "R", "C", "LFE", "Ls", "Rs"}, "5.1.4"},
        {{"L", "R", "C", "LFE", "Lss", "Rss", "Lsr", "Rsr", "Lts", "Rts"}, "7.1.2"},
        {{"Ltr", "Rtr", "L", "C", "R", "Lss", "Rss", "Lsr", "Rsr", "LFE", "Ltf", "Rtf"}, "7.1.4"},
        {{"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss", "Ltf", "Rtf", "Ltr"}, nullptr},  // one top speaker short
        {{"L", "R", "C", "LFE", "Ls", "Rs", "Ltf", "Rts"}, nullptr},
        {{"L", "R", "C", "Rs"}, nullptr},
        {{"L", "R", "C", "LFE", "Lss", "Rss"}, "5.1(side)"},
        {{"L", "R", "C", "LFE", "Ls", "Rs", "Lss", "Rss"}, nullptr},
        {{"C"}, nullptr},
        {{"L", "L"}, nullptr},
        {{"Z", "Y", "X", "W"}, "bformat"},
        {{"ACN3", "ACN1", "ACN0", "ACN2"}, "ambix1"},
        {{"W", "X", "Y"}, nullptr},
        {{"W", "X", "Y", "Z", "L"}, nullptr},
    };
    for (const auto& [markers, name] : cases) {
        const auto layout = LayoutOfMarkers(markers);
        ASSERT_EQ(layout.has_value(), name != nullptr) << (name ? name : markers.front());
        if (layout) {
            EXPECT_EQ(layout->name, name);
        }
    }
}

// The rules every layout and marker keeps, so that none can be added wrong:
// each marker one speaker bit (none for an ambisonic component) and one
// spelling of its own; each speaker layout's markers one per bit of its
// mask, in bit order; an ambisonic one's components with no speaker, mask 0;
// a FUNCTION for each marker.
TEST(ChannelLayout, TheTableKeepsItsRules) {
    const auto lower = [](std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::map<std::string, std::string> spellings;  // lower case: the marker it belongs to
    std::map<std::string, std::uint32_t> bits;
    std::uint32_t previousBit = 0;
    for (const auto& marker : ChannelMarkers()) {
        EXPECT_LE(std::popcount(marker.bit), 1) << marker.name;
        // Bits may repeat but not fall, because the ambisonic components all have 0. That also
        // puts them ahead of the speakers in the table.
        EXPECT_GE(marker.bit, previousBit) << marker.name << " is out of WAVE order";
        previousBit = marker.bit;
        bits[marker.name] = marker.bit;
        std::vector<std::string> own = marker.aliases;
        // The marker's own name counts as one of its spellings, so an alias of one marker cannot
        // equal the name of another.
        own.push_back(marker.name);
        for (const auto& spelling : own) {
            // emplace gives false when the lower-case spelling is known already. Spellings that
            // differ just in case clash as well, even within one marker, as names are read without
            // regard to case.
            EXPECT_TRUE(spellings.emplace(lower(spelling), marker.name).second) << spelling << " is in two places";
            EXPECT_EQ(CanonicalMarker(spelling), marker.name) << spelling;
        }
    }
    std::map<std::string, int> names;
    std::map<std::uint32_t, int> masks;
    for (const auto& layout : KnownLayouts()) {
        const bool speakers = layout.kind == TChannelLayout::TKind::Speakers;
        EXPECT_EQ(++names[layout.name], 1) << layout.name;
        // Masks must be unique among speaker layouts only; the ambisonic ones share 0, so they are
        // left out of the count.
        if (speakers) {
            EXPECT_EQ(++masks[layout.mask], 1) << layout.name;
        }
        // With one marker per bit of the mask, the number of markers and the popcount must agree;
        // a layout without speakers has no bits to count and is held to its number of channels.
        EXPECT_EQ(layout.markers.size(), speakers ? static_cast<std::size_t>(std::popcount(layout.mask)) : layout.Channels())
            << layout.name;
        EXPECT_EQ(layout.functions.size(), layout.Channels()) << layout.name;
        std::uint32_t covered = 0, lastBit = 0;
        for (const auto& marker : layout.markers) {
            // The test stops here if the marker is unknown, because bits[marker] below would
            // otherwise add it with 0 and hide the mistake.
            ASSERT_TRUE(bits.contains(marker)) << layout.name << ": " << marker;
            if (!speakers) {
                EXPECT_EQ(bits[marker], 0u) << layout.name << ": " << marker << " is a speaker";
                continue;
            }
            // Strictly rising bits rule out both a wrong order and two markers on one speaker.
            // lastBit starts at 0, so a component without a speaker fails here too.
            EXPECT_GT(bits[marker], lastBit) << layout.name << ": " << marker << " is out of WAVE order or shares a bit";
            lastBit = bits[marker];
            covered |= bits[marker];
        }
        // Nothing is gathered for an ambisonic layout, so this also demands that its mask is 0.
        EXPECT_EQ(covered, layout.mask) << layout.name;
        EXPECT_EQ(LayoutNamed(layout.name)->mask, layout.mask) << layout.name;
        EXPECT_EQ(LayoutOfMarkers(layout.markers)->name, layout.name);
        EXPECT_FALSE(CanonicalMarker(layout.name)) << layout.name << " is a marker too: its outputs would read as channels";
    }
}

TEST(ChannelLayout, NamesAndMasksGiveTheSpeakersInWaveOrder) {
    const auto surround = LayoutNamed("5.1");
    ASSERT_TRUE(surround);
    EXPECT_EQ(surround->mask, 0x3Fu);
    EXPECT_EQ(surround->markers, (std::vector<std::string>{"L", "R", "C", "LFE", "Ls", "Rs"}));
    EXPECT_EQ(surround->functions,
              (std::vector<std::string>{"L-5.1", "R-5.1", "C-5.1", "LFE-5.1", "Ls-5.1", "Rs-5.1"}));
    // The functions are the layout's own words and need not be marker and layout name: 4.0 ends
    // them in LCRS and calls Cs simply S.
    EXPECT_EQ(LayoutNamed("4.0")->functions, (std::vector<std::string>{"L-LCRS", "R-LCRS", "C-LCRS", "S-LCRS"}));
    // Lsr and Rsr hold bits 4 and 5 of 0x63F, Lss and Rss bits 9 and 10, so the rear pair comes
    // before the side pair.
    EXPECT_EQ(LayoutNamed("7.1")->markers, (std::vector<std::string>{"L", "R", "C", "LFE", "Lsr", "Rsr", "Lss", "Rss"}));

    // A mask in hex gives the named layout when one has it. 0x3003 has none, so it is named after
    // its four set bits, 4ch, and still passes as a layout.
    const std::pair<const char*, std::pair<const char*, std::uint32_t>> named[] = {
        {"5.1(side)", {"5.1(side)", 0x60F}}, {"QUAD", {"quad", 0x33}}, {"0x3f", {"5.1", 0x3F}},
        {"0X63F", {"7.1", 0x63F}},           {"0x3003", {"4ch", 0x3003}},      {"0x2D63F", {"7.1.4", 0x2D63F}},
        {"5.1.2", {"5.1.2", 0x503F}},
    };
    for (const auto& [text, expected] : named) {
        const auto layout = LayoutNamed(text);
        ASSERT_TRUE(layout) << text;
        EXPECT_EQ(layout->name, expected.first) << text;
        EXPECT_EQ(layout->mask, expected.second) << text;
    }
    EXPECT_EQ(LayoutNamed("0x3003")->Channels(), 4u);
    // 6.1 is not in the table, 0x3F0000000 needs more than 32 bits, and 3F lacks the 0x that marks
    // a mask.
    for (const char* wrong : {"6.1", "0x", "0xZZ", "0x3F0000000", "", "3F"}) EXPECT_FALSE(LayoutNamed(wrong)) << wrong;
    // A mask of 0 names no speakers, so it means numbered tracks, the same as the word poly in
    // either case.
    for (const char* tracks : {"0x0", "POLY"}) {
        const auto poly = LayoutNamed(tracks);
        ASSERT_TRUE(poly) << tracks;
        EXPECT_EQ(poly->kind, TChannelLayout::TKind::Tracks);
        EXPECT_EQ(poly->mask, 0u);
    }
}

TEST(OrderChannelFiles, MarkersPutFilesInWaveOrderAndNameTheOutput) {
    // A film-order bounce, as a DAW names and lists it.
    const auto set = std::get<TChannelSet>(OrderChannelFiles(
        {"/d/mix.L.wav", "/d/mix.C.wav", "/d/mix.R.wav", "/d/mix.Ls.wav", "/d/mix.Rs.wav", "/d/mix.LFE.wav"}, std::nullopt));
    // L R C LFE Ls Rs is the order of the bits in 0x3F; the order in which the files were given
    // does not matter.
    EXPECT_EQ(set.files, (std::vector<fs::path>{"/d/mix.L.wav", "/d/mix.R.wav", "/d/mix.C.wav", "/d/mix.LFE.wav",
                                                "/d/mix.Ls.wav", "/d/mix.Rs.wav"}));
    EXPECT_EQ(set.layout.name, "5.1");
    EXPECT_EQ(set.output, fs::path("/d/mix.5.1.wav"));
    const auto settings = SettingsFor(set, false);
    EXPECT_FALSE(settings.carryMetadata);
    EXPECT_EQ(settings.layout->mask, 0x3Fu);

    // A forced layout takes the files as given, markers or not.
    const auto forced = std::get<TChannelSet>(OrderChannelFiles({"/d/3.wav", "/d/1.wav", "/d/2.wav"}, LayoutNamed("3.0")));
    // None of these names has a marker, so the order given is the only one there is, and the
    // output takes the stem of the first file: 3 and .3.0.wav.
    EXPECT_EQ(forced.files, (std::vector<fs::path>{"/d/3.wav", "/d/1.wav", "/d/2.wav"}));
    EXPECT_EQ(forced.output, fs::path("/d/3.3.0.wav"));
    EXPECT_EQ(std::get<TChannelSet>(OrderChannelFiles({"/d/a_L.wav", "/d/a_R.wav"}, std::nullopt)).output,
              fs::path("/d/a.stereo.wav"));
}

// A recorder's tracks go by number, never by text (1, 2, ... 9, A, B, C);
// a track given twice or one missing is refused; a forced 0x0 takes them as
// given, each keeping the number its name gives.
TEST(OrderChannelFiles, TracksGoByNumber) {
    std::vector<fs::path> files;
    for (const char* track : {"B", "1", "10", "2", "C", "3", "4", "5", "6", "7", "8", "9", "A", "11"})
        files.push_back(std::string("/d/T01_") + track + ".WAV");
    files.erase(files.begin() + 2);  // 10 and 11 by digits would clash with A and B
    files.pop_back();
    const auto take = std::get<TChannelSet>(OrderChannelFiles(files, std::nullopt));
    EXPECT_EQ(take.files.front(), fs::path("/d/T01_1.WAV"));
    EXPECT_EQ(take.files[9], fs::path("/d/T01_A.WAV"));
    EXPECT_EQ(take.files.back(), fs::path("/d/T01_C.WAV"));
    EXPECT_EQ(take.layout.kind, TChannelLayout::TKind::Tracks);
    EXPECT_EQ(take.layout.mask, 0u);
    EXPECT_EQ(take.output, fs::path("/d/T01.poly.wav"));
    // The letter C could be the centre speaker, but among tracks it is a number, so its marker is
    // 12.
    EXPECT_EQ(take.markers.back(), std::optional<std::string>("12"));

    // Two tracks make a stereo pair and not a poly file, with track 1 on the left.
    const auto pair = std::get<TChannelSet>(OrderChannelFiles({"/d/boom_2.wav", "/d/boom_1.wav"}, std::nullopt));
    EXPECT_EQ(pair.files, (std::vector<fs::path>{"/d/boom_1.wav", "/d/boom_2.wav"}));
    EXPECT_EQ(pair.output, fs::path("/d/boom.stereo.wav"));

    const auto gap = OrderChannelFiles({"/d/t_4.wav", "/d/t_1.wav", "/d/t_2.wav"}, std::nullopt);
    EXPECT_EQ(std::get<TRefusal>(gap).message, "The tracks 1 2 4 leave out track 3");
    // Naming a layout would get past a gap, as the forced set at the end of this test shows.
    EXPECT_TRUE(std::get<TRefusal>(gap).layoutWouldSettle);
    EXPECT_EQ(std::get<TRefusal>(OrderChannelFiles({"/d/t_1.wav", "/d/t.01.wav", "/d/t_2.wav"}, std::nullopt)).message,
              "/d/t_1.wav and /d/t.01.wav are both track 1 - aborting");

    const auto forced = std::get<TChannelSet>(OrderChannelFiles({"/d/t_4.wav", "/d/t_1.wav", "/d/extra.wav"}, LayoutNamed("0x0")));
    EXPECT_EQ(forced.files, (std::vector<fs::path>{"/d/t_4.wav", "/d/t_1.wav", "/d/extra.wav"}));
    // extra.wav has no number and gets 3, its place in the list. With one file unnumbered, the
    // order given is kept, in contrast to the glob below.
    EXPECT_EQ(forced.layout.markers, (std::vector<std::string>{"4", "1", "3"}));
    EXPECT_EQ(forced.output, fs::path("/d/t.poly.wav"));
    // A glob's text order: forced, numbered files still go by number.
    std::vector<fs::path> glob;
    for (const char* track : {"1", "10", "11", "12", "2", "3", "4", "5", "6", "7", "8", "9"}) glob.push_back(std::string("/d/s_") + track + ".wav");
    const auto bed = std::get<TChannelSet>(OrderChannelFiles(glob, LayoutNamed("7.1.4")));
    // By text, s_10 would stand second; since all twelve names have numbers, s_2 does.
    EXPECT_EQ(bed.files[1], fs::path("/d/s_2.wav"));
    EXPECT_EQ(bed.files.back(), fs::path("/d/s_12.wav"));
    const auto gapForced = std::get<TChannelSet>(OrderChannelFiles({"/d/t_4.wav", "/d/t_1.wav", "/d/t_2.wav"}, LayoutNamed("poly")));
    EXPECT_EQ(gapForced.layout.markers, (std::vector<std::string>{"1", "2", "4"}));
}

// Each refusal also says whether naming the layout could settle it. That helps with an unknown set
// of markers or a file without one, but not when one marker comes twice or the output is among the
// files.
TEST(OrderChannelFiles, FilesThatTellNoLayoutAreRefused) {
    // The files, the refusal, and whether naming the layout would settle it.
    const std::tuple<std::vector<fs::path>, std::string, bool> cases[] = {
        {{"mix.L.wav", "mix.R.wav", "mix.C.wav", "mix.Rs.wav"}, "The channel markers L R C Rs make no known layout", true},
        {{"mix.L.wav", "mix.R.wav", "mix.wav"}, "mix.wav has no channel marker (.L .R .C .LFE .Ls .Rs ...)", true},
        {{"mix.L.wav", "mix.R.wav", "mix.C.wav", "mix_l.wav"}, "mix.L.wav and mix_l.wav are both marked L - aborting", false},
        // mix.*.wav run a second time: the set's own output is among the files.
        {{"mix.3.0.wav", "mix.C.wav", "mix.L.wav", "mix.R.wav"}, "mix.3.0.wav is this set's output, not a channel - leave it out", false},
    };
    for (const auto& [files, message, settles] : cases) {
        const auto ordered = OrderChannelFiles(files, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<TRefusal>(ordered)) << message;
        EXPECT_EQ(std::get<TRefusal>(ordered).message, message);
        EXPECT_EQ(std::get<TRefusal>(ordered).layoutWouldSettle, settles) << message;
    }
    // About to be replaced (-f), it is left out.
    const auto again = std::get<TChannelSet>(OrderChannelFiles({"mix.3.0.wav", "mix.C.wav", "mix.L.wav", "mix.R.wav"}, std::nullopt, true));
    // The last argument says that the old output will be replaced; the same list is then accepted,
    // with mix.3.0.wav dropped from the channels and still the output's name.
    EXPECT_EQ(again.files, (std::vector<fs::path>{"mix.L.wav", "mix.R.wav", "mix.C.wav"}));
    EXPECT_EQ(again.output, "mix.3.0.wav");
    // An output of another name is known by its channels: no channel file has more than one.
    TTempDir dir;
    // One frame of three 2-byte channels. The name mix.wav tells nothing, so the file has to be
    // real: its header, with 3 channels, shows that it is no channel file.
    WriteBytes(dir / "mix.wav", RiffWave(Chunk("fmt ", FmtBody(1, 3, 48000, 6, 16)) + Chunk("data", "LLRRCC")));
    const std::vector<fs::path> withOutput{dir / "mix.wav", dir / "mix.C.wav", dir / "mix.L.wav", dir / "mix.R.wav"};
    EXPECT_EQ(std::get<TRefusal>(OrderChannelFiles(withOutput, std::nullopt)).message,
              "mix.wav is this set's output, not a channel - leave it out");
    EXPECT_EQ(std::get<TChannelSet>(OrderChannelFiles(withOutput, std::nullopt, true)).files,
              (std::vector<fs::path>{dir / "mix.L.wav", dir / "mix.R.wav", dir / "mix.C.wav"}));
    EXPECT_EQ(std::get<TRefusal>(OrderChannelFiles({"a.wav", "b.wav"}, LayoutNamed("5.1"))).message,
              "Layout 5.1 takes 6 channels, but 2 files were given - aborting");
    // 0x9 has two bits set, hence the name 2ch; the number of files fits, but two files are taken
    // as left and right only.
    EXPECT_EQ(std::get<TRefusal>(OrderChannelFiles({"a.wav", "b.wav"}, LayoutNamed("0x9"))).message,
              "Two files make a stereo pair, not layout 2ch - aborting");
}

// The flag is true for files of the second list, named one by one. The grouping reports such a
// file as unpaired when it has no marker, but not one that was merely found.
std::vector<TCandidate> Found(const std::vector<const char*>& paths, const std::vector<const char*>& named = {}) {
    std::vector<TCandidate> candidates;
    for (const char* path : paths) candidates.push_back({path, false});
    for (const char* path : named) candidates.push_back({path, true});
    return candidates;
}

// Files pair up within one folder and only with the same stem and separator; the case of the
// extension does not matter. s.L and s.R therefore make one pair and s_L and s_R another, and as
// both would write s.stereo.wav, both are refused.
TEST(GroupChannelFiles, PairsWithinAFolderByStemSeparatorAndExtension) {
    const TChannelSets grouped = GroupChannelFiles(Found(
        {"/d/a.R.wav", "/d/a.L.wav", "/d/Ton 1 L.WAV", "/d/Ton 1 R.WAV", "/d/b_L.wav", "/d/c.R.wav", "/d/x.stereo.wav",
         "/d/other.wav", "/d/m.L.wav", "/d/m.l.wav", "/d/m.R.wav", "/d/k.L.wav", "/d/k.R.WAV", "/e/a.R.wav",
         "/d/s.L.wav", "/d/s.R.wav", "/d/s_L.wav", "/d/s_R.wav", "/d/V.L.wav", "/d/V.R.wav", "/d/v_L.wav", "/d/v_R.wav"},
        {"/d/plain.wav"}));

    // Compared by index, so the sorted order is part of the contract; Ton and V come before a
    // because capitals sort first.
    const std::vector<std::tuple<fs::path, fs::path, fs::path, bool>> expectedPairs = {
        {"/d/Ton 1 L.WAV", "/d/Ton 1 R.WAV", "/d/Ton 1.stereo.wav", false},
        // Outputs whose names differ only in case are one file where case does not count (exFAT, NTFS).
        {"/d/V.L.wav", "/d/V.R.wav", "/d/V.stereo.wav", true},
        {"/d/a.L.wav", "/d/a.R.wav", "/d/a.stereo.wav", false},
        {"/d/k.L.wav", "/d/k.R.WAV", "/d/k.stereo.wav", false},  // extensions in another case
        {"/d/s.L.wav", "/d/s.R.wav", "/d/s.stereo.wav", true},  // the same stem with two markers: one output
        {"/d/s_L.wav", "/d/s_R.wav", "/d/s.stereo.wav", true},
        {"/d/v_L.wav", "/d/v_R.wav", "/d/v.stereo.wav", true},
    };
    ASSERT_EQ(grouped.sets.size(), expectedPairs.size());
    for (std::size_t i = 0; i < expectedPairs.size(); ++i) {
        const auto& [left, right, output, refused] = expectedPairs[i];
        EXPECT_EQ(grouped.sets[i].files, (std::vector<fs::path>{left, right}));
        EXPECT_EQ(grouped.sets[i].output, output);
        EXPECT_EQ(grouped.sets[i].refusal.has_value(), refused) << left;
    }
    EXPECT_EQ(grouped.sets[4].refusal, messages::SameOutput(fs::path("/d") / "s.stereo.wav"));

    // m.L.wav and m.l.wav carry the same marker, so neither can be chosen: both are ambiguous, and
    // m.R.wav has too many partners. /e/a.R.wav has no partner, as a.L.wav lies in another folder.
    // other.wav is missing from the list because it was not named.
    const std::vector<std::pair<fs::path, std::string_view>> expectedUnpaired = {
        {"/d/b_L.wav", messages::NoRightPartner},     {"/d/c.R.wav", messages::NoLeftPartner},
        {"/d/m.L.wav", messages::AmbiguousPartner},   {"/d/m.R.wav", messages::ManyLeftPartners},
        {"/d/m.l.wav", messages::AmbiguousPartner},   {"/d/plain.wav", messages::NoChannelMarker},
        {"/e/a.R.wav", messages::NoLeftPartner},
    };
    ASSERT_EQ(grouped.unpaired.size(), expectedUnpaired.size());
    for (std::size_t i = 0; i < expectedUnpaired.size(); ++i) {
        EXPECT_EQ(grouped.unpaired[i].path, expectedUnpaired[i].first);
        EXPECT_EQ(grouped.unpaired[i].reason, expectedUnpaired[i].second) << expectedUnpaired[i].first;
    }
}

TEST(GroupChannelFiles, StemSetsOfALayoutAreCombinedAndOthersNamed) {
    const TChannelSets grouped = GroupChannelFiles(Found(
        {"/d/mix_L.wav", "/d/mix_C.wav", "/d/mix_R.wav", "/d/mix_Ls.wav", "/d/mix_Rs.wav", "/d/mix_LFE.wav",
         "/d/song.L.wav", "/d/song.R.wav", "/d/part.L.wav", "/d/part.R.wav", "/d/part.C.wav", "/d/part.Rs.wav",
         "/d/twice.L.wav", "/d/twice.R.wav", "/d/twice.C.wav", "/d/twice.c.wav"}));
    ASSERT_EQ(grouped.sets.size(), 2u);
    EXPECT_EQ(grouped.sets[0].files, (std::vector<fs::path>{"/d/mix_L.wav", "/d/mix_R.wav", "/d/mix_C.wav",
                                                            "/d/mix_LFE.wav", "/d/mix_Ls.wav", "/d/mix_Rs.wav"}));
    EXPECT_EQ(grouped.sets[0].output, fs::path("/d/mix.5.1.wav"));
    EXPECT_EQ(grouped.sets[0].layout.mask, 0x3Fu);
    EXPECT_EQ(grouped.sets[1].output, fs::path("/d/song.stereo.wav"));

    // A set that fails is reported whole, four files of part and four of twice. L and R are not
    // paired on their own, which would drop C without a word.
    ASSERT_EQ(grouped.unpaired.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(grouped.unpaired[i].reason, "its set's markers L R C Rs make no known layout") << grouped.unpaired[i].path;
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_EQ(grouped.unpaired[i].reason, "more than one file of its set is marked C") << grouped.unpaired[i].path;
}

// A bed's twelve stems are one set, never a 7.1 of eight with four left
// out; one stem short, all eleven are named.
TEST(GroupChannelFiles, HeightStemsJoinTheirBed) {
    std::vector<std::string> full, short_;
    for (const char* marker : {"Rtr", "L", "R", "C", "LFE", "Lss", "Rss", "Lrs", "Rrs", "Ltf", "Rtf", "Ltr"}) {
        full.push_back(std::string("/d/bed.") + marker + ".wav");
        short_.push_back(std::string("/e/bed.") + marker + ".wav");
    }
    // Rtr must stay first in the list above, as the first entry is the one removed.
    short_.erase(short_.begin());  // no Rtr
    // These pointers refer into full and short_, so they are taken after the last change to both
    // lists.
    std::vector<const char*> paths;
    for (const auto* list : {&full, &short_})
        for (const auto& path : *list) paths.push_back(path.c_str());
    const TChannelSets grouped = GroupChannelFiles(Found(paths));
    ASSERT_EQ(grouped.sets.size(), 1u);
    EXPECT_EQ(grouped.sets[0].output, fs::path("/d/bed.7.1.4.wav"));
    EXPECT_EQ(grouped.sets[0].layout.mask, 0x2D63Fu);
    EXPECT_EQ(grouped.sets[0].files.back(), fs::path("/d/bed.Rtr.wav"));
    // The alias Lrs is ordered as Lsr, which comes fifth, while the file keeps its own name.
    EXPECT_EQ(grouped.sets[0].files[4], fs::path("/d/bed.Lrs.wav"));
    ASSERT_EQ(grouped.unpaired.size(), 11u);
    for (const auto& file : grouped.unpaired)
        EXPECT_EQ(file.reason, "its set's markers L R C LFE Lsr Rsr Lss Rss Ltf Rtf Ltr make no known layout") << file.path;
}

// Numbered files are one take only when their metadata says so; a lone
// numbered file is no channel file.
TEST(GroupChannelFiles, NumberedFilesMakeATakeOnlyWhenTheySayTheyAreOne) {
    const auto candidates = Found({"/d/demo_1.wav", "/d/demo_2.wav", "/d/T01_2.WAV", "/d/T01_1.WAV", "/d/T01_3.WAV",
                                   "/d/Mix-1.wav", "/d/gap_1.wav", "/d/gap_3.wav"});
    // Stands in for reading the files' metadata: it gets the tracks of one stem and says yes just
    // for T01, so the files need not exist.
    const auto oneTake = [](const std::vector<fs::path>& tracks) { return tracks.front().filename().string().starts_with("T01"); };
    const TChannelSets grouped = GroupChannelFiles(candidates, std::nullopt, oneTake);
    ASSERT_EQ(grouped.sets.size(), 1u);
    EXPECT_EQ(grouped.sets[0].files, (std::vector<fs::path>{"/d/T01_1.WAV", "/d/T01_2.WAV", "/d/T01_3.WAV"}));
    EXPECT_EQ(grouped.sets[0].output, fs::path("/d/T01.poly.wav"));
    ASSERT_EQ(grouped.unpaired.size(), 4u);
    EXPECT_EQ(grouped.unpaired[0].path, fs::path("/d/demo_1.wav"));
    EXPECT_EQ(grouped.unpaired[0].reason, messages::NotOneTake);
    EXPECT_EQ(grouped.unpaired[2].path, fs::path("/d/gap_1.wav"));
    // The gap is given as the reason rather than NotOneTake, although oneTake would say no here
    // too.
    EXPECT_EQ(grouped.unpaired[2].reason, "its take's tracks 1 3 leave out track 2");
    // Without a way to ask the files, names alone never make a take.
    EXPECT_TRUE(GroupChannelFiles(candidates).sets.empty());
    // What joins nothing and has no marker is counted, but for a set's own output.
    EXPECT_EQ(grouped.unmarked, (std::vector<fs::path>{"/d/Mix-1.wav"}));
    const TChannelSets withMixes = GroupChannelFiles(Found({"/d/a.L.wav", "/d/a.R.wav", "/d/a.stereo.wav", "/d/mix.wav"}));
    EXPECT_EQ(withMixes.unmarked, (std::vector<fs::path>{"/d/mix.wav"}));
}

// A folder is one however it is spelled: the current one as nothing or ".".
TEST(GroupChannelFiles, PartnersMeetAcrossSpellingsOfTheirFolder) {
    const TChannelSets grouped = GroupChannelFiles(Found({"top.L.wav", "./top.R.wav"}));
    ASSERT_EQ(grouped.sets.size(), 1u) << (grouped.unpaired.empty() ? "" : grouped.unpaired[0].reason);
    // The folder's spellings are evened out for matching only; the paths come back as they were
    // given, and the output follows the first file.
    EXPECT_EQ(grouped.sets[0].files, (std::vector<fs::path>{"top.L.wav", "./top.R.wav"}));
    EXPECT_EQ(grouped.sets[0].output, fs::path("top.stereo.wav"));
}

// In their own folders the two a pairs would not meet, but with one output folder both would write
// /out/a.stereo.wav. Both are refused, not just the second, and b is left alone.
TEST(GroupChannelFiles, OneOutputFolderRefusesPairsThatWouldMeetThere) {
    const TChannelSets grouped =
        GroupChannelFiles(Found({"/d/a.L.wav", "/d/a.R.wav", "/e/a_L.wav", "/e/a_R.wav", "/e/b.L.wav", "/e/b.R.wav"}),
                         fs::path("/out"));
    ASSERT_EQ(grouped.sets.size(), 3u);
    const auto shared = messages::SameOutput(fs::path("/out") / "a.stereo.wav");
    EXPECT_EQ(grouped.sets[0].refusal, shared);
    EXPECT_EQ(grouped.sets[1].refusal, shared);
    EXPECT_EQ(grouped.sets[2].output, fs::path("/out/b.stereo.wav"));
    EXPECT_EQ(grouped.sets[2].refusal, std::nullopt);
}

// A split names each channel by its file's layout, or by number.
TEST(SplitNames, TheLayoutsMarkersOrNumbersAfterTheStem) {
    // 0xFFFE marks an extensible file, whose mask says which speaker each channel is; with it and
    // a mask of 0, the channels have no speakers.
    const auto info = [](std::uint16_t channels, bool extensible, std::uint32_t mask) {
        TWaveInfo wave;
        wave.wFormatTag = extensible ? 0xFFFE : 1;
        wave.nChannels = channels;
        wave.dwChannelMask = mask;
        return wave;
    };
    struct TCase {
        const char* input;
        TWaveInfo info;
        char separator;
        std::vector<std::string> names;
        const char* layout;
    };
    // A layout name at the end of the stem is dropped, so song.stereo gives song.L, but 5.1 in
    // a.5.1.x stays because it is not at the end, and .stereo stays because nothing would be left.
    // Two channels of a plain file are stereo; an extensible file with mask 0 gets numbers, and so
    // does 0x103, whose three bits make no known layout.
    const TCase cases[] = {
        {"/d/song.stereo.wav", info(2, false, 0), '.', {"song.L.wav", "song.R.wav"}, "stereo"},
        {"/d/song.wav", info(2, true, 0x3), '_', {"song_L.wav", "song_R.wav"}, "stereo"},
        {"/d/mix.5.1.WAV", info(6, true, 0x3F), '.', {"mix.L.wav", "mix.R.wav", "mix.C.wav", "mix.LFE.wav", "mix.Ls.wav", "mix.Rs.wav"}, "5.1"},
        {"/d/film.7.1.wav", info(8, true, 0x63F), '-',
         {"film-L.wav", "film-R.wav", "film-C.wav", "film-LFE.wav", "film-Lsr.wav", "film-Rsr.wav", "film-Lss.wav", "film-Rss.wav"}, "7.1"},
        {"/d/room.QUAD.wav", info(4, true, 0x33), ' ', {"room L.wav", "room R.wav", "room Ls.wav", "room Rs.wav"}, "quad"},
        {"/d/bed.7.1.4.wav", info(12, true, 0x2D63F), '.',
         {"bed.L.wav", "bed.R.wav", "bed.C.wav", "bed.LFE.wav", "bed.Lsr.wav", "bed.Rsr.wav", "bed.Lss.wav", "bed.Rss.wav",
          "bed.Ltf.wav", "bed.Rtf.wav", "bed.Ltr.wav", "bed.Rtr.wav"},
         "7.1.4"},
        {"/d/bed.5.1.2.wav", info(8, true, 0x503F), '_',
         {"bed_L.wav", "bed_R.wav", "bed_C.wav", "bed_LFE.wav", "bed_Ls.wav", "bed_Rs.wav", "bed_Lts.wav", "bed_Rts.wav"}, "5.1.2"},
        {"/d/take.wav", info(4, true, 0), '.', {"take.1.wav", "take.2.wav", "take.3.wav", "take.4.wav"}, ""},
        {"/d/amb.bformat.wav", [&] {
             auto bFormat = info(4, true, 0);
             // The channel count and mask are those of take.wav above, which gets numbers; this
             // flag alone turns them into W X Y Z.
             bFormat.Ambisonic = true;
             return bFormat;
         }(),
         '.', {"amb.W.wav", "amb.X.wav", "amb.Y.wav", "amb.Z.wav"}, "bformat"},
        {"/d/x.wav", info(2, true, 0), '.', {"x.1.wav", "x.2.wav"}, ""},
        {"/d/odd.wav", info(3, true, 0x103), '.', {"odd.1.wav", "odd.2.wav", "odd.3.wav"}, ""},  // a mask no layout has
        {"/d/a.5.1.x.wav", info(2, false, 0), '.', {"a.5.1.x.L.wav", "a.5.1.x.R.wav"}, "stereo"},
        {"/d/.stereo.wav", info(2, false, 0), '.', {".stereo.L.wav", ".stereo.R.wav"}, "stereo"},
    };
    for (const auto& test : cases) {
        const TSplitNames names = SplitNames(test.input, test.info, test.separator, "/d");
        std::vector<fs::path> expected;
        for (const auto& name : test.names) expected.push_back(fs::path("/d") / name);
        EXPECT_EQ(names.files, expected) << test.input;
        EXPECT_EQ(names.layout ? names.layout->name : "", test.layout) << test.input;
    }
    // Twelve channels get numbers of two digits, so a sort by text keeps them in order; the four
    // channels of take.wav above got single digits.
    std::vector<fs::path> twelve = SplitNames("/d/poly.wav", info(12, false, 0), '.', "/out").files;
    EXPECT_EQ(twelve.front(), fs::path("/out/poly.01.wav"));
    EXPECT_EQ(twelve[8], fs::path("/out/poly.09.wav"));
    EXPECT_EQ(twelve.back(), fs::path("/out/poly.12.wav"));
}

}  // namespace
}  // namespace twinlace
