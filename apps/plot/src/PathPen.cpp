/*
 * Turns a stream of points into polylines, leaving out what the picture already shows. LineTo
 * reduces a point to its pixel, looks the step up in the table of drawn segments and the covered
 * pixels, and either extends FLine or cuts it there; Flush hands the line to the painter. MoveTo
 * and Lift break the path but keep what is remembered as drawn.
 */
#include "PathPen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vxplot {

TPathPen::TPathPen(QPainter& painter, QRect area)
    : FPainter(painter),
      FArea(area),
      FCovered(std::size_t(std::max(0, area.width())) * std::size_t(std::max(0, area.height())), false),
      FDrawn(kDrawnSlots, kNoSegment) {}

void TPathPen::MoveTo(QPointF p) {
  Flush();
  FHasLast = true;
  FLast = p;
  FLastCell = Cell(p);
  FLine << p;
}

void TPathPen::LineTo(QPointF p) {
  if (!FHasLast) return MoveTo(p);
  const std::uint64_t cell = Cell(p);
  if (cell == FLastCell) return;
  // Smaller cell in the high half, so a segment has one key in both directions. The cells differ
  // here, so no key equals kNoSegment.
  const std::uint64_t segment = std::min(cell, FLastCell) << 32 | std::max(cell, FLastCell);
  // The covered pixels first: they are near each other in memory, the table's slots are not.
  const bool covered = Neighbours(cell, FLastCell) && Covered(cell) && Covered(FLastCell);
  std::uint64_t& slot = FDrawn[(segment * 0x9E3779B97F4A7C15ull) >> (64 - kDrawnSlotBits)];
  if (covered || slot == segment) {
    // Already drawn: go on from here with a new line.
    Flush();
    FLine << p;
  } else {
    slot = segment;
    Cover(cell);
    Cover(FLastCell);
    if (FLine.isEmpty()) FLine << FLast;
    FLine << p;
    if (FLine.size() >= kLongestLine) {
      Flush();
      // The next piece starts where the last one ended, so no gap opens between them.
      FLine << p;
    }
  }
  FLast = p;
  FLastCell = cell;
}

void TPathPen::Lift() {
  Flush();
  FHasLast = false;
}

std::uint64_t TPathPen::Cell(QPointF p) {
  // Shifted to be unsigned: pixel -1 becomes 32767, pixel 0 becomes 32768.
  auto axis = [](double v) { return std::uint64_t(std::clamp(std::floor(v) + 32768.0, 0.0, 65535.0)); };
  return axis(p.x()) << 16 | axis(p.y());
}

bool TPathPen::Neighbours(std::uint64_t a, std::uint64_t b) {
  return std::abs(X(a) - X(b)) <= 1 && std::abs(Y(a) - Y(b)) <= 1;
}

std::optional<std::size_t> TPathPen::Bit(std::uint64_t cell) const {
  const int x = X(cell) - FArea.left(), y = Y(cell) - FArea.top();
  if (x < 0 || y < 0 || x >= FArea.width() || y >= FArea.height()) return std::nullopt;
  return std::size_t(y) * std::size_t(FArea.width()) + std::size_t(x);
}

void TPathPen::Flush() {
  if (FLine.size() >= 2) FPainter.drawPolyline(FLine);
  FLine.clear();
}

}  // namespace vxplot
