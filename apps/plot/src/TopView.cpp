#include "TopView.h"

#include <QFontMetrics>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "Footprints.h"
#include "PathPen.h"
#include "PlotStyle.h"
#include "Ticks.h"

namespace vxplot {

namespace {

// The first row at or after each multiple of a round time step, the start excluded.
std::vector<std::size_t> TimeTicks(const std::vector<double>& time, double& step) {
  const double start = time.front(), end = time.back();
  step = TickStep(start, end, 8);
  std::vector<std::size_t> ticks;
  ForEachTick(start, end, step, [&](double t) {
    if (t <= start + step * 1e-9 || t >= end - step * 1e-9) return;
    const auto at = std::lower_bound(time.begin(), time.end(), t - step * 1e-9);
    if (at != time.end()) ticks.push_back(std::size_t(at - time.begin()));
  });
  return ticks;
}

// The footprints that are backdrops (or the others), in the scene's order: a backdrop is filled
// as the ground it is, any other outlined too so that it stands out from what lies under it. The
// outline is the outer half of a stroke under the fill, so that a footprint made of many outlines
// (a mesh's triangles) shows only the edge of their union.
void DrawFootprints(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, bool backdrops) {
  const TPlaneToPixel toPixel{layout.Centre(), layout.PixelsPerUnit(), layout.TopView().center()};
  painter.save();
  painter.setClipRect(layout.TopView());
  painter.setRenderHint(QPainter::Antialiasing);
  for (std::size_t i = 0; i < scene.footprints.size(); ++i) {
    if (layout.Backdrop(i) != backdrops) continue;
    const TFootprint& footprint = scene.footprints[i];
    const QPainterPath shape = PixelShape(footprint, toPixel, layout.TopView());
    if (shape.isEmpty()) continue;
    if (!backdrops)
      painter.strokePath(shape, QPen(footprint.fill.darker(150), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(shape, footprint.fill);
  }
  painter.restore();
}

// A grid of round world coordinates, labelled outside the frame.
void DrawGrid(QPainter& painter, const TRunPlotLayout& layout) {
  const QRectF frame = layout.TopView();
  const TPlanePoint low = layout.ToWorld(frame.topLeft()), high = layout.ToWorld(frame.bottomRight());
  const double step = TickStep(low.x, high.x, 8);
  painter.setFont(PlotFont(12));
  ForEachTick(low.x, high.x, step, [&](double x) {
    const double px = layout.ToPixel({x, low.z}).x();
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(px, frame.top()), QPointF(px, frame.bottom()));
    painter.setPen(kFrame);
    painter.drawText(QRectF(px - 40, frame.bottom() + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop, TickLabel(x));
  });
  ForEachTick(low.z, high.z, step, [&](double z) {
    const double pz = layout.ToPixel({low.x, z}).y();
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(frame.left(), pz), QPointF(frame.right(), pz));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, pz - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     TickLabel(z));
  });
  painter.setPen(kFrame);
  painter.drawText(QRectF(frame.left(), frame.bottom() + 22, frame.width(), 16), Qt::AlignHCenter, "x");
  painter.drawText(QRectF(frame.left() - kAxisRoom, frame.center().y() + 10, 16, 16), Qt::AlignLeft, "z");
}

// Each moving body's outline where it started (dashed) and where it ended.
void DrawBodyOutlines(QPainter& painter, const TRunPlotLayout& layout, const TRunPaths& paths) {
  painter.setBrush(Qt::NoBrush);
  for (const TBodyPath& body : paths.bodies) {
    if (!(body.radius > 0)) continue;
    const double radius = body.radius * layout.PixelsPerUnit();
    painter.setPen(QPen(body.colour, 1, Qt::DashLine));
    painter.drawEllipse(layout.ToPixel(body.path.At(0)), radius, radius);
    painter.setPen(QPen(body.colour, 1));
    painter.drawEllipse(layout.ToPixel(body.path.At(paths.Rows() - 1)), radius, radius);
  }
}

// Every track's path, broken where the run jumped; each tyre's track on the ground as wide as its
// robot's tyres, under the paths' centre lines.
void DrawPaths(QPainter& painter, const TRunPlotLayout& layout, const std::vector<TDrawnTrack>& tracks,
               std::size_t rows, const std::vector<bool>& jumps) {
  auto draw = [&](const TPlaneTrack& path) {
    TPathPen pen(painter, layout.TopView().toAlignedRect());
    for (std::size_t i = 0; i < rows; ++i) {
      if (jumps[i]) pen.Lift();
      pen.LineTo(layout.ToPixel(path.At(i)));
    }
  };
  for (const TDrawnTrack& track : tracks) {
    const double tyreWidth = track.tyreWidth * layout.PixelsPerUnit();
    if (!(tyreWidth > track.width)) continue;
    QColor tint = track.colour;
    tint.setAlpha(70);
    painter.setPen(QPen(tint, tyreWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    draw(track.path);
  }
  for (const TDrawnTrack& track : tracks) {
    painter.setPen(QPen(track.colour, track.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(track.path);
  }
}

// Time ticks: a dot on every path, the time written beside the first robot's chassis's.
void DrawTimeTicks(QPainter& painter, const TRunPlotLayout& layout, const TRunPaths& paths,
                   const std::vector<TDrawnTrack>& tracks) {
  const std::vector<double>& time = *paths.time;
  double tickStep = 1;
  painter.setFont(PlotFont(11));
  const std::vector<std::size_t> ticks = TimeTicks(time, tickStep);
  // A tick names the time of the row it marks, which sparse frames put after the round time: one
  // decimal more than the step has.
  const int decimals = std::clamp(int(std::ceil(-std::log10(tickStep) - 1e-9)), 0, 15) + 1;
  const bool large = std::fabs(time.back()) >= 1e15;  // no fixed decimals for such times
  const TRobotPaths& first = paths.robots.front();
  for (std::size_t i : ticks) {
    for (const TDrawnTrack& track : tracks) {
      painter.setPen(QPen(track.colour.darker(160), 1));
      painter.setBrush(Qt::white);
      painter.drawEllipse(layout.ToPixel(track.path.At(i)), 3, 3);
    }
    painter.setPen(first.colours.chassis.darker(140));
    const QPointF at = layout.ToPixel(first.chassis.At(i));
    const QString label = large ? TickLabel(time[i]) : QLocale().toString(time[i], 'f', decimals);
    painter.drawText(QRectF(at.x() + 6, at.y() - 18, 80, 16), Qt::AlignLeft, label + " s");
  }
}

// Start: an open circle; end: a filled square. The first robot's chassis says "start" and "end",
// a further robot's its name at its end.
void DrawStartAndEnd(QPainter& painter, const TRunPlotLayout& layout, const TRunPaths& paths,
                     const std::vector<TDrawnTrack>& tracks) {
  const std::size_t last = paths.Rows() - 1;
  for (const TDrawnTrack& track : tracks) {
    painter.setPen(QPen(track.colour.darker(130), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(layout.ToPixel(track.path.At(0)), 6, 6);
    painter.setBrush(track.colour);
    const QPointF end = layout.ToPixel(track.path.At(last));
    painter.drawRect(QRectF(end.x() - 5, end.y() - 5, 10, 10));
  }
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(12));
  auto label = [&](const TPlaneTrack& path, std::size_t row, const QString& text) {
    const QPointF at = layout.ToPixel(path.At(row));
    painter.drawText(QRectF(at.x() + 8, at.y() + 4, 200, 16), Qt::AlignLeft, text);
  };
  label(paths.robots.front().chassis, 0, "start");
  label(paths.robots.front().chassis, last, "end");
  for (std::size_t r = 1; r < paths.robots.size(); ++r)
    label(paths.robots[r].chassis, last, QString::fromStdString(paths.robots[r].name));
}

// The legend above the frame: the tracks, then the named footprints, in one row or, when they do
// not fit in the frame's width, two; what does not fit in two is left out (a further robot's
// path still says its name at its end).
void DrawLegend(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                const std::vector<TDrawnTrack>& tracks) {
  struct TEntry {
    QString name;
    QColor colour;
    enum TSwatch { swLine, swCircle, swSquare } swatch;
  };
  // A line's swatch is wider than a footprint's.
  auto labelOffset = [](const TEntry& entry) { return entry.swatch == TEntry::swLine ? 26.0 : 20.0; };
  std::vector<TEntry> entries;
  for (const TDrawnTrack& track : tracks)
    if (track.inLegend) entries.push_back({track.name, track.colour, TEntry::swLine});
  for (const TFootprint& footprint : scene.footprints)
    if (!footprint.name.empty())
      entries.push_back(
          {QString::fromStdString(footprint.name), footprint.fill,
           std::holds_alternative<TFootprintCircle>(footprint.shape) ? TEntry::swCircle : TEntry::swSquare});

  const QRectF frame = layout.TopView();
  painter.setFont(PlotFont(13));
  // Each entry's left edge and row.
  std::vector<std::pair<double, int>> places;
  double x = frame.left();
  int row = 0;
  for (const TEntry& entry : entries) {
    const double width = labelOffset(entry) + painter.fontMetrics().horizontalAdvance(entry.name);
    if (x > frame.left() && x + width > frame.right()) {
      if (++row == 2) break;
      x = frame.left();
    }
    places.push_back({x, row});
    x += width + 22;
  }
  constexpr double kRowHeight = 20;
  const double lastRowY = frame.top() - kTitleRoom / 2;
  const int rows = std::min(row, 1) + 1;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const TEntry& entry = entries[i];
    const double left = places[i].first, y = lastRowY - kRowHeight * (rows - 1 - places[i].second);
    switch (entry.swatch) {
      case TEntry::swLine:
        painter.setPen(QPen(entry.colour, 4));
        painter.drawLine(QPointF(left, y), QPointF(left + 20, y));
        break;
      case TEntry::swCircle:
        painter.setPen(QPen(entry.colour.darker(150), 1));
        painter.setBrush(entry.colour);
        painter.drawEllipse(QPointF(left + 8, y), 7, 7);
        break;
      case TEntry::swSquare:
        painter.setPen(QPen(entry.colour.darker(150), 1));
        painter.setBrush(entry.colour);
        painter.drawRect(QRectF(left + 1, y - 7, 14, 14));
        break;
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(left + labelOffset(entry), y - 9, frame.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                     entry.name);
  }
}

}  // namespace

void DrawTopView(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunPaths& paths,
                 const std::vector<bool>& jumps) {
  const std::vector<TDrawnTrack> tracks = DrawnTracks(paths);
  painter.fillRect(layout.TopView(), kBeyondGround);
  DrawFootprints(painter, layout, scene, true);
  DrawGrid(painter, layout);
  DrawFootprints(painter, layout, scene, false);

  painter.save();
  painter.setClipRect(layout.TopView());
  painter.setRenderHint(QPainter::Antialiasing);
  DrawBodyOutlines(painter, layout, paths);
  DrawPaths(painter, layout, tracks, paths.Rows(), jumps);
  DrawTimeTicks(painter, layout, paths, tracks);
  DrawStartAndEnd(painter, layout, paths, tracks);
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(layout.TopView());
  DrawLegend(painter, layout, scene, tracks);
}

}  // namespace vxplot
