#pragma once
// The measures, colours and fonts that the picture's parts share, in pixels.
#include <QColor>
#include <QFont>

namespace vxplot {

inline constexpr double kMargin = 20;
inline constexpr double kAxisRoom = 60;     // left of and below a frame, for its tick labels
inline constexpr double kTitleRoom = 36;    // above a frame, for its title or the legend
inline constexpr double kChartWidth = 470;  // the charts' frames beside the top view
inline constexpr double kChartGap = 34;

inline const QColor kBeyondGround{236, 236, 236};
inline const QColor kGrid{120, 150, 60, 70};
inline const QColor kFrame{60, 60, 60};

inline QFont PlotFont(double pixels) {
  QFont font;
  font.setPixelSize(int(pixels));
  return font;
}

}  // namespace vxplot
