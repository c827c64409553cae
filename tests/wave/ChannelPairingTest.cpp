#include "ChannelPairing.h"
#include "Messages.h"

#include <gtest/gtest.h>

namespace twinlace {
namespace {

namespace fs = std::filesystem;

TEST(ReadChannelMark, EveryMarkerInEitherCaseBeforeAWavExtension) {
    struct Case {
        const char* name;
        const char* stem;  // nullptr: no channel file
        char separator;
        const char* extension;
        TChannelSide side;
    };
    constexpr auto L = TChannelSide::Left, R = TChannelSide::Right;
    const Case cases[] = {
        {"song.L.wav", "song", '.', ".wav", L},
        {"song.r.WAV", "song", '.', ".WAV", R},
        {"Ton 1 L.WAV", "Ton 1", ' ', ".WAV", L},
        {"mix_R.Wav", "mix", '_', ".Wav", R},
        {"take-l.wav", "take", '-', ".wav", L},
        {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5.R.wav", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5", '.', ".wav", R},
        {"a.b.c.L.wav", "a.b.c", '.', ".wav", L},
        {"/some/folder.L.wav/x_R.wav", "x", '_', ".wav", R},
        {"x.stereo.wav", nullptr, 0, nullptr, L},
        {"x.L.stereo.wav", nullptr, 0, nullptr, L},
        {"song.wav", nullptr, 0, nullptr, L},
        {"L.wav", nullptr, 0, nullptr, L},
        {".L.wav", nullptr, 0, nullptr, L},
        {"songL.wav", nullptr, 0, nullptr, L},
        {"song.L.mp3", nullptr, 0, nullptr, L},
        {"song.X.wav", nullptr, 0, nullptr, L},
        {"song.L.wav.bak", nullptr, 0, nullptr, L},
    };
    for (const auto& c : cases) {
        const auto mark = ReadChannelMark(c.name);
        ASSERT_EQ(mark.has_value(), c.stem != nullptr) << c.name;
        if (!mark) continue;
        // Compared as paths: the texts are the platform's own (wide on Windows).
        EXPECT_EQ(fs::path(mark->stem), fs::path(c.stem)) << c.name;
        EXPECT_EQ(mark->separator, static_cast<fs::path::value_type>(c.separator)) << c.name;
        EXPECT_EQ(fs::path(mark->extension), fs::path(c.extension)) << c.name;
        EXPECT_EQ(mark->side, c.side) << c.name;
    }
}

std::vector<TCandidate> Found(const std::vector<const char*>& paths, const std::vector<const char*>& named = {}) {
    std::vector<TCandidate> candidates;
    for (const char* path : paths) candidates.push_back({path, false});
    for (const char* path : named) candidates.push_back({path, true});
    return candidates;
}

TEST(PairChannelFiles, PairsWithinAFolderByStemSeparatorAndExtension) {
    const TPairing pairing = PairChannelFiles(Found(
        {"/d/a.R.wav", "/d/a.L.wav", "/d/Ton 1 L.WAV", "/d/Ton 1 R.WAV", "/d/b_L.wav", "/d/c.R.wav", "/d/x.stereo.wav",
         "/d/other.wav", "/d/m.L.wav", "/d/m.l.wav", "/d/m.R.wav", "/d/k.L.wav", "/d/k.R.WAV", "/e/a.R.wav",
         "/d/s.L.wav", "/d/s.R.wav", "/d/s_L.wav", "/d/s_R.wav"},
        {"/d/plain.wav"}));

    const std::vector<std::tuple<fs::path, fs::path, fs::path, bool>> expectedPairs = {
        {"/d/Ton 1 L.WAV", "/d/Ton 1 R.WAV", "/d/Ton 1.stereo.wav", false},
        {"/d/a.L.wav", "/d/a.R.wav", "/d/a.stereo.wav", false},
        {"/d/s.L.wav", "/d/s.R.wav", "/d/s.stereo.wav", true},  // the same stem with two markers: one output
        {"/d/s_L.wav", "/d/s_R.wav", "/d/s.stereo.wav", true},
    };
    ASSERT_EQ(pairing.pairs.size(), expectedPairs.size());
    for (std::size_t i = 0; i < expectedPairs.size(); ++i) {
        const auto& [left, right, output, refused] = expectedPairs[i];
        EXPECT_EQ(pairing.pairs[i].left, left);
        EXPECT_EQ(pairing.pairs[i].right, right);
        EXPECT_EQ(pairing.pairs[i].output, output);
        EXPECT_EQ(pairing.pairs[i].refusal.has_value(), refused) << left;
    }
    EXPECT_EQ(pairing.pairs[2].refusal, messages::SameOutput(fs::path("/d") / "s.stereo.wav"));

    const std::vector<std::pair<fs::path, std::string_view>> expectedUnpaired = {
        {"/d/b_L.wav", messages::NoRightPartner},     {"/d/c.R.wav", messages::NoLeftPartner},
        {"/d/k.L.wav", messages::NoRightPartner},     {"/d/k.R.WAV", messages::NoLeftPartner},
        {"/d/m.L.wav", messages::AmbiguousPartner},   {"/d/m.R.wav", messages::AmbiguousPartner},
        {"/d/m.l.wav", messages::AmbiguousPartner},   {"/d/plain.wav", messages::NoChannelMarker},
        {"/e/a.R.wav", messages::NoLeftPartner},
    };
    ASSERT_EQ(pairing.unpaired.size(), expectedUnpaired.size());
    for (std::size_t i = 0; i < expectedUnpaired.size(); ++i) {
        EXPECT_EQ(pairing.unpaired[i].path, expectedUnpaired[i].first);
        EXPECT_EQ(pairing.unpaired[i].reason, expectedUnpaired[i].second) << expectedUnpaired[i].first;
    }
}

TEST(PairChannelFiles, OneOutputFolderRefusesPairsThatWouldMeetThere) {
    const TPairing pairing =
        PairChannelFiles(Found({"/d/a.L.wav", "/d/a.R.wav", "/e/a_L.wav", "/e/a_R.wav", "/e/b.L.wav", "/e/b.R.wav"}),
                         fs::path("/out"));
    ASSERT_EQ(pairing.pairs.size(), 3u);
    const auto shared = messages::SameOutput(fs::path("/out") / "a.stereo.wav");
    EXPECT_EQ(pairing.pairs[0].refusal, shared);
    EXPECT_EQ(pairing.pairs[1].refusal, shared);
    EXPECT_EQ(pairing.pairs[2].output, fs::path("/out/b.stereo.wav"));
    EXPECT_EQ(pairing.pairs[2].refusal, std::nullopt);
}

}  // namespace
}  // namespace twinlace
