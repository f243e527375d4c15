#include "Footprints.h"

#include <QPolygonF>
#include <algorithm>
#include <numbers>
#include <vector>

#include "Ticks.h"

namespace vxplot {

namespace {

// Points are mapped and clipped in long double: the difference of two finite doubles and its
// product with the scale are always finite in its range, so a footprint a long way off or of any
// size is cut to the picture without overflowing or being bent by a clamp.
struct TPixel {
  long double x, y;
};
using TRing = std::vector<TPixel>;

constexpr long double kRadians = std::numbers::pi_v<long double> / 180;
// Beyond the area: an outline's pen and its antialiasing stay outside the picture.
constexpr double kClipMargin = 8;
// A circle no larger than this many pixels is drawn as one; a larger one as a polygon fine enough
// that its sides lie within a quarter of a pixel of the circle.
constexpr long double kLargestEllipse = 1e4;
constexpr long double kEllipseTolerance = 0.25;
constexpr long double kMostCircleSides = 1 << 17;

bool Finite(TPlanePoint p) { return std::isfinite(p.x) && std::isfinite(p.z); }

TPixel ToPixel(const TPlaneToPixel& map, long double x, long double z) {
  return {map.origin.x() + (x - map.centre.x) * map.scale, map.origin.y() + (z - map.centre.z) * map.scale};
}

// The corners of a rectangle, in world coordinates, long double.
std::vector<std::pair<long double, long double>> Corners(const TFootprintRectangle& r) {
  const long double a = r.angle * kRadians, c = std::cos(a), s = std::sin(a);
  const long double w = r.width / 2.0L, d = r.depth / 2.0L;
  std::vector<std::pair<long double, long double>> corners;
  // Own x axis (c, -s), own z axis (s, c) in (x, z).
  for (const auto& [u, v] : {std::pair{w, d}, {-w, d}, {-w, -d}, {w, -d}})
    corners.push_back({r.centre.x + u * c + v * s, r.centre.z - u * s + v * c});
  return corners;
}

bool RectangleFinite(const TFootprintRectangle& r) {
  return Finite(r.centre) && std::isfinite(r.width) && std::isfinite(r.depth) && std::isfinite(r.angle);
}

// Sutherland and Hodgman's clipping of a polygon to one side of a line at a time.
TRing Clip(TRing ring, long double left, long double top, long double right, long double bottom) {
  auto side = [&](auto inside, auto cross) {
    TRing out;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const TPixel& a = ring[i];
      const TPixel& b = ring[(i + 1) % ring.size()];
      const bool aIn = inside(a), bIn = inside(b);
      if (aIn) out.push_back(a);
      if (aIn != bIn) out.push_back(cross(a, b));
    }
    ring = std::move(out);
  };
  auto atX = [](long double x) {
    return [x](const TPixel& a, const TPixel& b) { return TPixel{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](long double y) {
    return [y](const TPixel& a, const TPixel& b) { return TPixel{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  side([&](const TPixel& p) { return p.x >= left; }, atX(left));
  side([&](const TPixel& p) { return p.x <= right; }, atX(right));
  side([&](const TPixel& p) { return p.y >= top; }, atY(top));
  side([&](const TPixel& p) { return p.y <= bottom; }, atY(bottom));
  return ring;
}

void AddRing(QPainterPath& path, TRing ring, const QRectF& area) {
  if (ring.size() < 3) return;
  const QRectF clip = area.adjusted(-kClipMargin, -kClipMargin, kClipMargin, kClipMargin);
  ring = Clip(std::move(ring), clip.left(), clip.top(), clip.right(), clip.bottom());
  if (ring.size() < 3) return;
  long double area2 = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const TPixel &a = ring[i], &b = ring[(i + 1) % ring.size()];
    area2 += a.x * b.y - b.x * a.y;
  }
  if (area2 < 0) std::reverse(ring.begin(), ring.end());
  QPolygonF polygon;
  for (const TPixel& p : ring) polygon << QPointF(double(p.x), double(p.y));
  path.addPolygon(polygon);
  path.closeSubpath();
}

// Whether p lies in a closed outline: the number of its edges that a ray from p crosses is odd.
bool InOutline(const std::vector<TPlanePoint>& outline, TPlanePoint p) {
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const TPlanePoint &a = outline[i], &b = outline[j];
    if ((a.z > p.z) != (b.z > p.z)) {
      const long double x = a.x + (long double)(b.x - a.x) * (p.z - a.z) / (long double)(b.z - a.z);
      if (p.x < x) in = !in;
    }
  }
  return in;
}

struct TBoxOf {
  TPlaneBox operator()(const TFootprintCircle& c) const {
    TPlaneBox box;
    if (Finite(c.centre) && std::isfinite(c.radius) && c.radius >= 0) box.Add(c.centre, c.radius);
    return box;
  }
  TPlaneBox operator()(const TFootprintRectangle& r) const {
    TPlaneBox box;
    if (!RectangleFinite(r)) return box;
    for (const auto& [x, z] : Corners(r)) box.Add({double(x), double(z)});
    return box;
  }
  TPlaneBox operator()(const TFootprintPolygon& p) const {
    TPlaneBox box;
    for (const auto& outline : p.outlines)
      if (outline.size() >= 3 && std::all_of(outline.begin(), outline.end(), Finite))
        for (TPlanePoint point : outline) box.Add(point);
    return box;
  }
};

struct THolds {
  TPlanePoint p;
  bool operator()(const TFootprintCircle& c) const {
    return std::hypot((long double)p.x - c.centre.x, (long double)p.z - c.centre.z) <= c.radius;
  }
  bool operator()(const TFootprintRectangle& r) const {
    if (!RectangleFinite(r)) return false;
    const long double a = r.angle * kRadians, dx = (long double)p.x - r.centre.x, dz = (long double)p.z - r.centre.z;
    const long double u = dx * std::cos(a) - dz * std::sin(a), v = dx * std::sin(a) + dz * std::cos(a);
    return std::fabs(u) <= r.width / 2.0L && std::fabs(v) <= r.depth / 2.0L;
  }
  bool operator()(const TFootprintPolygon& polygon) const {
    return std::any_of(polygon.outlines.begin(), polygon.outlines.end(),
                       [&](const auto& outline) { return outline.size() >= 3 && InOutline(outline, p); });
  }
};

struct TShapeOf {
  const TPlaneToPixel& map;
  const QRectF& area;
  QPainterPath operator()(const TFootprintCircle& c) const {
    QPainterPath path;
    const long double radius = (long double)c.radius * map.scale;
    const TPixel centre = ToPixel(map, c.centre.x, c.centre.z);
    if (radius <= kLargestEllipse) {
      path.addEllipse(QPointF(double(centre.x), double(centre.y)), double(radius), double(radius));
      return path;
    }
    const long double sides =
        std::clamp(std::ceil(std::numbers::pi_v<long double> * std::sqrt(radius / (2 * kEllipseTolerance))), 64.0L,
                   kMostCircleSides);
    TRing ring;
    for (long double i = 0; i < sides; ++i) {
      const long double a = 2 * std::numbers::pi_v<long double> * i / sides;
      ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    AddRing(path, std::move(ring), area);
    return path;
  }
  QPainterPath operator()(const TFootprintRectangle& r) const {
    QPainterPath path;
    TRing ring;
    for (const auto& [x, z] : Corners(r)) ring.push_back(ToPixel(map, x, z));
    AddRing(path, std::move(ring), area);
    return path;
  }
  QPainterPath operator()(const TFootprintPolygon& p) const {
    QPainterPath path;
    for (const auto& outline : p.outlines) {
      TRing ring;
      for (TPlanePoint point : outline) ring.push_back(ToPixel(map, point.x, point.z));
      AddRing(path, std::move(ring), area);
    }
    return path;
  }
};

}  // namespace

void TPlaneBox::Add(TPlanePoint p, double radius) {
  minX = std::min(minX, Lower(p.x, radius));
  maxX = std::max(maxX, Higher(p.x, radius));
  minZ = std::min(minZ, Lower(p.z, radius));
  maxZ = std::max(maxZ, Higher(p.z, radius));
}

void TPlaneBox::AddBox(const TPlaneBox& box) {
  if (box.Empty()) return;
  Add({box.minX, box.minZ});
  Add({box.maxX, box.maxZ});
}

double TPlaneBox::HalfSize() const { return std::max(HalfSpan(minX, maxX), HalfSpan(minZ, maxZ)); }

TPlaneBox BoxOf(const TFootprint& footprint) { return std::visit(TBoxOf{}, footprint.shape); }

bool Holds(const TFootprint& footprint, TPlanePoint p) { return std::visit(THolds{p}, footprint.shape); }

QPainterPath PixelShape(const TFootprint& footprint, const TPlaneToPixel& toPixel, const QRectF& area) {
  const TPlaneBox box = BoxOf(footprint);
  if (box.Empty()) return {};
  // Nothing to draw of a footprint wholly outside the area.
  const TPixel low = ToPixel(toPixel, box.minX, box.minZ), high = ToPixel(toPixel, box.maxX, box.maxZ);
  if (high.x < area.left() || low.x > area.right() || high.y < area.top() || low.y > area.bottom()) return {};
  QPainterPath path = std::visit(TShapeOf{toPixel, area}, footprint.shape);
  path.setFillRule(Qt::WindingFill);
  return path;
}

}  // namespace vxplot
