/*
 * Checks that progress rounds to the nearest whole percent, with exact halves going to the even
 * neighbour.
 */
#include "Progress.h"

#include <gtest/gtest.h>

namespace twinlace {
namespace {

TEST(ProgressPercent, RoundsHalvesToEven) {
    EXPECT_EQ(ProgressPercent(0, 5000), 0);
    EXPECT_EQ(ProgressPercent(1000, 8000), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(3000, 8000), 38);  // 37.5
    EXPECT_EQ(ProgressPercent(1000, 3000), 33);
    EXPECT_EQ(ProgressPercent(2000, 3000), 67);
    // About 99.9995, so 100 can show before the last unit is done.
    EXPECT_EQ(ProgressPercent(199000, 199001), 100);
}

}  // namespace
}  // namespace twinlace
