#include "Progress.h"

#include <gtest/gtest.h>

#include <vector>

namespace twinlace {
namespace {

TEST(ProgressPercent, RoundsHalvesToEven) {
    EXPECT_EQ(ProgressPercent(0, 5000), 0);
    EXPECT_EQ(ProgressPercent(1000, 8000), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(3000, 8000), 38);  // 37.5
    EXPECT_EQ(ProgressPercent(1000, 3000), 33);
    EXPECT_EQ(ProgressPercent(2000, 3000), 67);
    EXPECT_EQ(ProgressPercent(199000, 199001), 100);
}

std::vector<std::string> Reports(std::int64_t totalFrames, const std::vector<std::int64_t>& blockEnds) {
    std::vector<std::string> texts;
    TProgressReporter reporter(totalFrames, [&](const std::string& text) { texts.push_back(text); });
    for (auto end : blockEnds) reporter.BeforeCopying(end);
    return texts;
}

TEST(TProgressReporter, EveryThousandthFrameEachDistinctTextOnce) {
    EXPECT_EQ(Reports(2500, {2500}),
              (std::vector<std::string>{"processing [0%]...", "processing [40%]...", "processing [80%]..."}));
    // The same texts however the copy is cut into blocks.
    EXPECT_EQ(Reports(2500, {1, 999, 1000, 1001, 2500}), Reports(2500, {2500}));
    EXPECT_TRUE(Reports(0, {}).empty());

    const auto many = Reports(10'000'000, {4'000'000, 10'000'000});
    ASSERT_EQ(many.size(), 101u);
    EXPECT_EQ(many.front(), "processing [0%]...");
    EXPECT_EQ(many[57], "processing [57%]...");
    EXPECT_EQ(many.back(), "processing [100%]...");
}

}  // namespace
}  // namespace twinlace
