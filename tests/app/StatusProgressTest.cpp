#include "StatusProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace twinlace {
namespace {

// The texts shown for a combine of `totalFrames` whose blocks end at `blockEnds`.
std::vector<std::string> Texts(std::int64_t totalFrames, const std::vector<std::int64_t>& blockEnds) {
    std::vector<std::string> texts;
    TStatusProgress status([&](const std::string& text, int percent) {
        EXPECT_EQ(text, "processing [" + std::to_string(percent) + "%]...");
        texts.push_back(text);
    });
    status.FramesDone(0, totalFrames);
    for (auto end : blockEnds) status.FramesDone(end, totalFrames);
    return texts;
}

TEST(TStatusProgress, EveryThousandthFrameEachDistinctTextOnce) {
    EXPECT_EQ(Texts(2500, {2500}),
              (std::vector<std::string>{"processing [0%]...", "processing [40%]...", "processing [80%]..."}));
    // The same texts however the copy is cut into blocks.
    EXPECT_EQ(Texts(2500, {1, 999, 1000, 1001, 2500}), Texts(2500, {2500}));
    EXPECT_TRUE(Texts(0, {}).empty());

    const auto many = Texts(10'000'000, {4'000'000, 10'000'000});
    ASSERT_EQ(many.size(), 101u);
    EXPECT_EQ(many.front(), "processing [0%]...");
    EXPECT_EQ(many[57], "processing [57%]...");
    EXPECT_EQ(many.back(), "processing [100%]...");
}

}  // namespace
}  // namespace twinlace
