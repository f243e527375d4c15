/*
 * Feeds a ten-second chart history 25 s of frames, then one sample from an earlier time.
 */
#include "ChartHistory.h"

#include <gtest/gtest.h>

TEST(ChartHistory, KeepsTheSpanOfSimulatedTimeAndStartsAfreshWhenTimeGoesBack) {
  TChartHistory history(10.0);
  for (int i = 0; i <= 300; ++i) history.Add({i / 12.0, float(i), 0, 0, 0});  // 25 s in frames of 1/12 s
  ASSERT_FALSE(history.Samples().empty());
  EXPECT_DOUBLE_EQ(history.Samples().back().time, 25.0);
  EXPECT_GE(history.Samples().front().time, 15.0);
  EXPECT_LT(history.Samples().front().time, 15.0 + 1 / 12.0 + 1e-9) << "nothing within the span is dropped";

  // 3.0 is before the newest time, 25.0, so the earlier samples go and this one remains.
  history.Add({3.0, 1, 0, 0, 0});
  ASSERT_EQ(history.Samples().size(), 1u);
  EXPECT_EQ(history.Samples().front().time, 3.0);
}
