// Held folders: a run's threads reach files through the folders as it opened
// them; every other thread reaches them by their names.
#include "FileIo.h"
#include "HeldFolder.h"
#include "TempDir.h"
#include "WavBytes.h"

#include <gtest/gtest.h>

#include <thread>

namespace twinlace {
namespace {

using namespace test;
namespace fs = std::filesystem;

std::string FourBytes(const fs::path& file) {
    TInputFile input(file);
    std::string bytes(4, '\0');
    input.ReadExactly(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    return bytes;
}

// A folder renamed and replaced while a run holds it: the run and the
// threads it starts read the file it opened; a thread outside the run (the
// pair window's combine beside the batch window's run) reads the new one.
TEST(HeldFolder, OnlyTheThreadsOfItsRunGoThroughIt) {
    TTempDir dir;
    fs::create_directory(dir / "take");
    WriteBytes(dir / "take" / "a.wav", "held");
    const TFolderScope run;
    std::error_code error;
    const auto held = THeldFolder::Hold(dir / "take", true, error);
    ASSERT_TRUE(held) << error.message();
    fs::rename(dir / "take", dir / "moved");
    fs::create_directory(dir / "take");
    WriteBytes(dir / "take" / "a.wav", "new!");
    WriteBytes(dir / "take" / "b.wav", "only in the new folder");

    EXPECT_EQ(FourBytes(dir / "take" / "a.wav"), "held");
    std::string outside, joined;
    std::thread([&] { outside = FourBytes(dir / "take" / "a.wav"); }).join();
    std::thread([&, scope = TFolderScope::Current()] {
        const TFolderScope in(scope);
        joined = FourBytes(dir / "take" / "a.wav");
    }).join();
    EXPECT_EQ(outside, "new!");
    EXPECT_EQ(joined, "held");
    EXPECT_FALSE(held->StillThere());
    // Its listing and what the run asks of its names come through the opening too.
    const auto listed = held->List(error);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "a.wav");
    EXPECT_FALSE(fs::exists(StatusOf(dir / "take" / "b.wav", true, error)));
    EXPECT_TRUE(SameFile(dir / "take" / "a.wav", dir / "moved" / "a.wav"));
}

}  // namespace
}  // namespace twinlace
