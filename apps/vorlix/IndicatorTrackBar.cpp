#include "IndicatorTrackBar.h"

#include <QSlider>

void ShowAsIndicator(QSlider& bar) {
  // The fill is the only thing the styles paint in the highlight colour on a slider; a
  // transparent highlight leaves the plain groove under it.
  QPalette palette = bar.palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Highlight, Qt::transparent);
  bar.setPalette(palette);
}
