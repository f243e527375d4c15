#pragma once
// Pixel counting for picture tests.
#include <algorithm>
#include <functional>

#include <QColor>
#include <QImage>
#include <QPoint>

// Pixels within radius of centre (a square) for which test(pixel) holds.
inline int CountPixels(const QImage& picture, const QPoint& centre, int radius,
                       const std::function<bool(QColor)>& test) {
  int count = 0;
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
      if (picture.valid(x, y) && test(picture.pixelColor(x, y))) ++count;
  return count;
}

// Pixels that the overlay turned white-ish: bright and grey in with, and brighter in each
// channel's weakest than in without. Four-sample multisampling leaves a one-pixel white line at
// about 191 per channel over black, not 255.
inline int CountOutlinePixels(const QImage& with, const QImage& without, const QPoint& centre, int radius) {
  int count = 0;
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
      if (!with.valid(x, y)) continue;
      const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
      const int lowA = std::min({a.red(), a.green(), a.blue()});
      const int lowB = std::min({b.red(), b.green(), b.blue()});
      const int spreadA = std::max({a.red(), a.green(), a.blue()}) - lowA;
      if (lowA >= 150 && spreadA <= 70 && lowA - lowB >= 25) ++count;
    }
  return count;
}
