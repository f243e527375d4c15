#pragma once
// The geometry of the static bodies' footprints: their extent, whether a point lies on one, and
// their outlines in the top view's pixels, clipped to it however far or large they are.
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cmath>

#include "plot/PlotScene.h"

namespace vxplot {

// A box of the ground plane, its edges kept finite.
struct TPlaneBox {
  double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;

  void Add(TPlanePoint p, double radius = 0);
  void AddBox(const TPlaneBox& box);
  bool Empty() const { return !(minX <= maxX && minZ <= maxZ); }
  // The larger of its half width and half depth.
  double HalfSize() const;
};

// The box a footprint covers; empty for one of no finite extent (a radius, side or point that is
// not finite, or no outline).
TPlaneBox BoxOf(const TFootprint& footprint);

// Whether p lies on the footprint (its edge included).
bool Holds(const TFootprint& footprint, TPlanePoint p);

// The top view's mapping: the world point centre at the pixel origin, scale pixels per unit, x to
// the right and z down.
struct TPlaneToPixel {
  TPlanePoint centre;
  double scale = 1;
  QPointF origin;
};

// The footprint's outlines in pixels, clipped to a few pixels beyond area, all turning one way so
// that the winding fill rule fills their union. Empty when nothing of it is in the area.
QPainterPath PixelShape(const TFootprint& footprint, const TPlaneToPixel& toPixel, const QRectF& area);

}  // namespace vxplot
