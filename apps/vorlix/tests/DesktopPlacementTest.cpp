/*
 * Checks two calculations on plain rectangles and sizes, without a real screen: moving or
 * shrinking a wanted window into the available area, and the largest size a window may take.
 */
#include "DesktopPlacement.h"

#include <gtest/gtest.h>

TEST(DesktopPlacement, KeepsTheWindowWithinTheAvailableArea) {
  const QRect desktop(0, 0, 1280, 1024);
  const struct {
    const char* name;
    QRect available, wanted, expected;
  } cases[] = {
      {"fits as stored", desktop, QRect(353, 107, 715, 592), QRect(353, 107, 715, 592)},
      {"moved left to fit", QRect(0, 0, 800, 600), QRect(353, 107, 715, 592), QRect(85, 8, 715, 592)},
      {"shrunk on a small desktop", QRect(0, 0, 640, 480), QRect(353, 107, 715, 592), QRect(0, 0, 640, 480)},
      {"below a panel at the top", QRect(0, 30, 1280, 994), QRect(353, 10, 715, 592), QRect(353, 30, 715, 592)},
      {"on a second screen", QRect(1280, 0, 1920, 1080), QRect(353, 107, 715, 592), QRect(1280, 107, 715, 592)},
  };
  // Moving comes before shrinking: in 800 by 600 the left edge becomes 800 - 715 = 85 and the top
  // 600 - 592 = 8, with the size kept.
  for (const auto& c : cases) EXPECT_EQ(FitWithin(c.wanted, c.available), c.expected) << c.name;
}

TEST(DesktopPlacement, WindowSizeCeilingIsTheLargestScreenOr8192) {
  // 8192 stands in when no screen is listed; a smaller real screen is not raised to it.
  EXPECT_EQ(WindowSizeCeiling({}), QSize(8192, 8192));
  EXPECT_EQ(WindowSizeCeiling({QSize(1280, 1024)}), QSize(1280, 1024));
  // A wide screen and a tall one: each dimension of the largest.
  EXPECT_EQ(WindowSizeCeiling({QSize(2560, 1080), QSize(1080, 1920)}), QSize(2560, 1920));
}
