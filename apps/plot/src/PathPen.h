#pragma once
// Draws a long path as the picture shows it, whatever the length of the run. Points are sorted
// into the picture's pixels: a point in the pixel of the one before adds nothing, and a segment
// between two pixels that was drawn already (a path that goes back and forth, or round the same
// loop) is not drawn again, nor a step between neighbouring pixels that the line has covered both
// of (hours of wandering over the same ground), so the work follows what the picture holds. The
// segments that remain go out as polylines of bounded length; with round caps and joins the
// pieces meet as one line.
#include <QPainter>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vxplot {

class TPathPen {
 public:
  // area: the pixels the path is drawn in. Draws with the painter's pen as it is.
  TPathPen(QPainter& painter, QRect area);
  ~TPathPen() { Flush(); }
  TPathPen(const TPathPen&) = delete;
  TPathPen& operator=(const TPathPen&) = delete;

  void MoveTo(QPointF p);
  void LineTo(QPointF p);
  // Ends the path; the next point starts a new one.
  void Lift();

 private:
  static constexpr int kDrawnSlotBits = 18;
  static constexpr std::size_t kDrawnSlots = std::size_t(1) << kDrawnSlotBits;  // 2 MB whatever the run
  static constexpr qsizetype kLongestLine = 512;
  static constexpr std::uint64_t kNoSegment = ~std::uint64_t(0);

  // The pixel of p. The layout keeps every path inside the top view, far within 2^15 pixels.
  static std::uint64_t Cell(QPointF p);
  static int X(std::uint64_t cell) { return int(cell >> 16) - 32768; }
  static int Y(std::uint64_t cell) { return int(cell & 0xFFFF) - 32768; }
  static bool Neighbours(std::uint64_t a, std::uint64_t b);
  // The bit of a pixel in FCovered; none outside the area.
  std::optional<std::size_t> Bit(std::uint64_t cell) const;
  bool Covered(std::uint64_t cell) const {
    const auto bit = Bit(cell);
    return bit && FCovered[*bit];
  }
  void Cover(std::uint64_t cell) {
    if (const auto bit = Bit(cell)) FCovered[*bit] = true;
  }
  void Flush();

  QPainter& FPainter;
  QRect FArea;
  std::vector<bool> FCovered;         // pixels a drawn segment of this path ends in
  std::vector<std::uint64_t> FDrawn;  // a segment per slot: a collision only draws one again
  QPolygonF FLine;
  bool FHasLast = false;
  QPointF FLast;
  std::uint64_t FLastCell = 0;
};

}  // namespace vxplot
