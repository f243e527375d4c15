#pragma once
// Where things go in a picture of a run of a given size: the top view, square, on the left, and
// the three charts beside it.
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <vector>

#include "plot/PlotScene.h"
#include "plot/RunTable.h"

class TRunPlotLayout {
 public:
  static constexpr QSize kDefaultSize{1400, 800};
  // A footprint larger than this many times the paths' extent is drawn but does not widen the
  // top view: a ground slab does not shrink a short run to a dot.
  static constexpr double kLargestFootprintToFit = 4;

  // The top view is scaled to hold every path (a moving body's with its radius around it) and
  // every footprint that is neither under a robot's start (the floor it ran on, however far the
  // run went) nor larger than kLargestFootprintToFit times the paths' extent; a run standing still
  // still shows its neighbourhood. run must have a row at least.
  TRunPlotLayout(QSize size, const TPlotScene& scene, const TRunTable& run);

  QSize Size() const { return FSize; }
  QRectF TopView() const { return FTopView; }
  // The pixel of a world point of the ground plane in the top view.
  QPointF ToPixel(TPlanePoint p) const;
  // The world point of the ground plane at a pixel of the top view.
  TPlanePoint ToWorld(QPointF pixel) const;
  double PixelsPerUnit() const { return FScale; }
  // The world point at the top view's centre.
  TPlanePoint Centre() const { return FCentre; }
  // Whether the scene's footprint at index is a backdrop: one that the top view was not scaled
  // to hold. Backdrops are drawn first, under the grid.
  bool Backdrop(std::size_t footprint) const { return FBackdrops.at(footprint); }
  // Speed (0), heading (1) and tilt (2), each a plotting frame with its axes.
  QRectF Chart(int index) const;

 private:
  QSize FSize;
  QRectF FTopView;
  TPlanePoint FCentre;
  double FScale = 1;  // pixels per world unit
  std::vector<bool> FBackdrops;
};
