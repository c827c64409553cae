#include "BatchProgress.h"

#include <gtest/gtest.h>

namespace twinlace::batch {
namespace {

// Items found while the work goes on make it larger; the share shown never falls.
TEST(BatchProgress, ShareNeverFallsWhenThePlanGrows) {
    TBatchProgress progress("pairs");
    progress.ItemFound();
    progress.ItemPlanned(100);
    auto counter = progress.Counter(4);
    counter(80, 100);
    EXPECT_DOUBLE_EQ(progress.Share(), 0.8);
    EXPECT_EQ(progress.Text(progress.Share()).substr(0, 14), "[0/1 pairs] 80");

    for (int more = 0; more < 9; ++more) progress.ItemFound();  // the estimate falls to 80 of 1,000 frames
    EXPECT_DOUBLE_EQ(progress.Share(), 0.8);
    EXPECT_EQ(progress.Text(progress.Share()).substr(0, 15), "[0/10 pairs] 80");

    counter(100, 100);
    progress.ItemDone();
    for (int planned = 0; planned < 9; ++planned) progress.ItemPlanned(100);
    auto second = progress.Counter(4);
    second(850, 900);  // 950 of 1,000 frames: the share rises past what was shown
    EXPECT_DOUBLE_EQ(progress.Share(), 0.95);
}

// With a plan made before, the share counts against its frames from the first
// item: not 80 % done after 80 frames of 1,000 because only one item is found.
TEST(BatchProgress, APlanMadeBeforeIsTheWhole) {
    TBatchProgress progress("pairs", 1000);
    progress.ItemFound();
    progress.ItemPlanned(100);
    auto counter = progress.Counter(4);
    counter(80, 100);
    EXPECT_DOUBLE_EQ(progress.Share(), 0.08);
    // More than the plan found (files came meanwhile): the larger whole counts.
    for (int more = 0; more < 19; ++more) progress.ItemFound();
    for (int planned = 0; planned < 19; ++planned) progress.ItemPlanned(100);
    counter(100, 100);
    auto second = progress.Counter(4);
    second(1000, 1900);
    EXPECT_DOUBLE_EQ(progress.Share(), 0.55);  // 1,100 of the 2,000 frames the items found make
}

}  // namespace
}  // namespace twinlace::batch
