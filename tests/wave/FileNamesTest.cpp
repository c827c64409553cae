/*
 * Checks the rules for names with tables of inputs and results: how an output name is made from an
 * input's, and what counts as a suffix, an extension and a file name. The paths are only examples;
 * no file is made for them.
 */
#include "FileNames.h"

#include <gtest/gtest.h>

namespace twinlace {
namespace {

// The last extension goes, then one more if there is one, whatever it says: my.song.wav loses song
// too. A name already ending in .stereo.wav comes back unchanged, so the result can equal the
// input.
TEST(MakeStereoName, UpToTwoExtensionsGiveWay) {
    const std::pair<const char*, const char*> cases[] = {
        {"/music/song.L.wav", "/music/song.stereo.wav"},
        {"/music/song.wav", "/music/song.stereo.wav"},
        {"/music/my.song.wav", "/music/my.stereo.wav"},
        {"/music/x.stereo.wav", "/music/x.stereo.wav"},
        {"/music/song", "/music/song.stereo.wav"},
        {"/my.music/song.wav", "/my.music/song.stereo.wav"},  // a dot in a folder never counts
        {"/my.music/song", "/my.music/song.stereo.wav"},
        {"song.R.wav", "song.stereo.wav"},
        {"/music/.wav", "/music/.stereo.wav"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(MakeStereoName(input), std::filesystem::path(expected)) << input;
}

// Case and the leading dot both count: L.wav alone fails, while .L.wav with nothing before it
// holds.
TEST(HasChannelSuffix, HoldsWhenTheFileNameEndsInTheSuffix) {
    const std::pair<const char*, bool> cases[] = {
        {"/music/song.L.wav", true}, {"/music/a.b.L.wav", true}, {"/music/.L.wav", true},
        {"/music/song.l.wav", false}, {"/music/song.L.WAV", false}, {"/music/song.wav", false},
        {"/music/L.wav", false},     {"/x.L.wav/song.wav", false},
    };
    for (const auto& [path, holds] : cases) EXPECT_EQ(HasChannelSuffix(path, ".L.wav"), holds) << path;
}

TEST(HasWavName, TheExtensionInAnyCase) {
    EXPECT_TRUE(HasWavName("/music/song.L.wav"));
    // A name that is all extension counts here, unlike in std::filesystem, whose extension() is
    // empty for it.
    EXPECT_TRUE(HasWavName("/music/.wav"));
    EXPECT_TRUE(HasWavName("/music/ZOOM0001.WaV"));
    EXPECT_TRUE(HasWavName("/music/DSC_0001.WAV"));
    EXPECT_FALSE(HasWavName("/music/song.wav.txt"));
    EXPECT_FALSE(HasWavName("/music.WAV/song"));
    EXPECT_FALSE(HasWavName("https://example.org/a"));
}

TEST(FileNamePart, BehindTheLastSeparator) {
    // Compared as paths: the texts are the platform's own (wide on Windows).
    using Path = std::filesystem::path;
    EXPECT_EQ(Path(FileNamePart("/a/b.c/song.L.wav")), Path("song.L.wav"));
    EXPECT_EQ(Path(FileNamePart("song.wav")), Path("song.wav"));
    EXPECT_EQ(Path(ExtractExtension("/a/b.c/song")), Path(""));
    EXPECT_EQ(Path(ExtractExtension("/a/song.L.wav")), Path(".wav"));
}

}  // namespace
}  // namespace twinlace
