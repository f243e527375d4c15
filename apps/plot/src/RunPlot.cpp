#include "plot/RunPlot.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "base/Errors.h"
#include "base/MessageFormat.h"

namespace {

constexpr double kMargin = 20;
constexpr double kAxisRoom = 60;     // left of and below a frame, for its tick labels
constexpr double kTitleRoom = 36;    // above a frame, for its title or the legend
constexpr double kChartWidth = 470;  // the charts' frames beside the top view
constexpr double kChartGap = 34;
constexpr double kMinimumSpan = 40;  // world units: a robot standing still still shows its neighbourhood
constexpr double kSpanMargin = 1.15;

const QColor kBeyondGround{236, 236, 236};
const QColor kGrid{120, 150, 60, 70};
const QColor kFrame{60, 60, 60};

// Ranges of values are handled in halves: the span of two finite doubles may not be one (1e308
// and -1e308), half of it always is.
double HalfSpan(double low, double high) { return high / 2 - low / 2; }

// Where value lies in [low, high], from 0 to 1; low < high.
double Fraction(double value, double low, double high) { return (value / 2 - low / 2) / HalfSpan(low, high); }

// low - by and high + by, kept finite.
double Lower(double low, double by) { return std::max(low - by, -std::numeric_limits<double>::max()); }
double Higher(double high, double by) { return std::min(high + by, std::numeric_limits<double>::max()); }

// [low, high] widened so that a run that stays at one value still has a range around it, of 1 or,
// far from 0, of a few ulps worth showing: the values' own size decides.
void WidenFlatRange(double& low, double& high) {
  if (HalfSpan(low, high) > std::max(std::fabs(low), std::fabs(high)) * 1e-9 && HalfSpan(low, high) >= 5e-7) return;
  const double by = std::max(1.0, std::max(std::fabs(low), std::fabs(high)) * 1e-6);
  low = Lower(low, by);
  high = Higher(high, by);
}

// 1, 2 or 5 times a power of ten, at least raw.
double NiceStep(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw * (1 - 1e-9)) return std::min(factor * power, std::numeric_limits<double>::max());
  return 10 * power;
}

// A step for about `count` ticks across [low, high], never so fine that neighbouring ticks would
// be the same double.
double TickStep(double low, double high, double count) {
  return NiceStep(std::max(HalfSpan(low, high) * 2 / count, std::max(std::fabs(low), std::fabs(high)) * 1e-12));
}

QString Number(double value) {
  if (std::fabs(value) < 1e-9) value = 0;
  return QLocale().toString(value, 'g', 6);
}

// Calls draw for every multiple of step within [low, high]; nothing when a range and its step make
// more than a picture's worth of ticks.
void ForEachTick(double low, double high, double step, const std::function<void(double)>& draw) {
  constexpr double kMostTicks = 200;
  const double first = std::ceil(low / step - 1e-9), last = std::floor(high / step + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMostTicks) return;
  for (double k = first; k <= last; ++k) draw(k * step);
}

struct TBounds {
  double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  void Add(TPlanePoint p, double radius = 0) {
    minX = std::min(minX, Lower(p.x, radius));
    maxX = std::max(maxX, Higher(p.x, radius));
    minZ = std::min(minZ, Lower(p.z, radius));
    maxZ = std::max(maxZ, Higher(p.z, radius));
  }
};

// Units per simulated second over the ground plane; infinite for a move in no time.
double PlaneSpeed(TPlanePoint from, TPlanePoint to, double simulatedSeconds) {
  const double distance = std::hypot(to.x - from.x, to.z - from.z);
  if (distance == 0) return 0;
  return simulatedSeconds > 0 ? distance / simulatedSeconds : INFINITY;
}

// Whether each sample was reached by a jump ("Reset world"), not by moving: faster across the
// ground than the chassis or the ball can go: ten times the wheels' rim speed (25 units per
// simulated second on the test robot), and a fall adds nothing across the ground; the ball knocked
// by the robot goes slower.
std::vector<bool> Jumps(const TPlotScene& scene, const std::vector<TRunSample>& samples) {
  const double fastestMove = std::max(250.0, 10 * scene.rimSpeed);
  std::vector<bool> jumps(samples.size(), false);
  for (size_t i = 1; i < samples.size(); ++i) {
    const double dt = (samples[i].time - samples[i - 1].time) * scene.timeScale;
    jumps[i] = PlaneSpeed(samples[i - 1].chassis, samples[i].chassis, dt) > fastestMove ||
               PlaneSpeed(samples[i - 1].ball, samples[i].ball, dt) > fastestMove;
  }
  return jumps;
}

// Draws a long path as the picture shows it, whatever the length of the run. Points are sorted
// into the picture's pixels: a point in the pixel of the one before adds nothing, and a segment
// between two pixels that was drawn already (a path that goes back and forth, or round the same
// loop) is not drawn again, nor a step between neighbouring pixels that the line has covered both
// of (hours of wandering over the same ground), so the work follows what the picture holds. The
// segments that remain go out as polylines of bounded length; with round caps and joins the
// pieces meet as one line.
class TPathPen {
 public:
  // area: the pixels the path is drawn in.
  TPathPen(QPainter& painter, QRect area)
      : FPainter(painter),
        FArea(area),
        FCovered(std::size_t(std::max(0, area.width())) * std::size_t(std::max(0, area.height())), false),
        FDrawn(kDrawnSlots, kNoSegment) {}
  ~TPathPen() { Flush(); }
  TPathPen(const TPathPen&) = delete;
  TPathPen& operator=(const TPathPen&) = delete;

  void MoveTo(QPointF p) {
    Flush();
    FHasLast = true;
    FLast = p;
    FLastCell = Cell(p);
    FLine << p;
  }

  void LineTo(QPointF p) {
    if (!FHasLast) return MoveTo(p);
    const std::uint64_t cell = Cell(p);
    if (cell == FLastCell) return;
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
        FLine << p;
      }
    }
    FLast = p;
    FLastCell = cell;
  }

  // Ends the path; the next point starts a new one.
  void Lift() {
    Flush();
    FHasLast = false;
  }

 private:
  static constexpr int kDrawnSlotBits = 18;
  static constexpr std::size_t kDrawnSlots = std::size_t(1) << kDrawnSlotBits;  // 2 MB whatever the run
  static constexpr qsizetype kLongestLine = 512;
  static constexpr std::uint64_t kNoSegment = ~std::uint64_t(0);

  // The pixel of p. The layout keeps every path inside the top view, far within 2^15 pixels.
  static std::uint64_t Cell(QPointF p) {
    auto axis = [](double v) { return std::uint64_t(std::clamp(std::floor(v) + 32768.0, 0.0, 65535.0)); };
    return axis(p.x()) << 16 | axis(p.y());
  }

  static int X(std::uint64_t cell) { return int(cell >> 16) - 32768; }
  static int Y(std::uint64_t cell) { return int(cell & 0xFFFF) - 32768; }
  static bool Neighbours(std::uint64_t a, std::uint64_t b) {
    return std::abs(X(a) - X(b)) <= 1 && std::abs(Y(a) - Y(b)) <= 1;
  }
  // The bit of a pixel in FCovered; none outside the area.
  std::optional<std::size_t> Bit(std::uint64_t cell) const {
    const int x = X(cell) - FArea.left(), y = Y(cell) - FArea.top();
    if (x < 0 || y < 0 || x >= FArea.width() || y >= FArea.height()) return std::nullopt;
    return std::size_t(y) * std::size_t(FArea.width()) + std::size_t(x);
  }
  bool Covered(std::uint64_t cell) const {
    const auto bit = Bit(cell);
    return bit && FCovered[*bit];
  }
  void Cover(std::uint64_t cell) {
    if (const auto bit = Bit(cell)) FCovered[*bit] = true;
  }

  void Flush() {
    if (FLine.size() >= 2) FPainter.drawPolyline(FLine);
    FLine.clear();
  }

  QPainter& FPainter;
  QRect FArea;
  std::vector<bool> FCovered;         // pixels a drawn segment of this path ends in
  std::vector<std::uint64_t> FDrawn;  // a segment per slot: a collision only draws one again
  QPolygonF FLine;
  bool FHasLast = false;
  QPointF FLast;
  std::uint64_t FLastCell = 0;
};

QFont PlotFont(double pixels) {
  QFont font;
  font.setPixelSize(int(pixels));
  return font;
}

struct TTrack {
  TPlanePoint TRunSample::*point;
  QColor colour;
  double width;
  const char* name;
};

const TTrack kTracks[] = {
    {&TRunSample::ball, plotcolour::kBall, 2, "ball"},
    {&TRunSample::wheel0, plotcolour::kWheel0, 2, "wheel 0 (left)"},
    {&TRunSample::wheel1, plotcolour::kWheel1, 2, "wheel 1 (right)"},
    {&TRunSample::chassis, plotcolour::kChassis, 3, "chassis"},
};

// The first sample at or after each multiple of a round time step, the start excluded.
std::vector<size_t> TimeTicks(const std::vector<TRunSample>& samples, double& step) {
  const double start = samples.front().time, end = samples.back().time;
  step = TickStep(start, end, 8);
  std::vector<size_t> ticks;
  ForEachTick(start, end, step, [&](double t) {
    if (t <= start + step * 1e-9 || t >= end - step * 1e-9) return;
    const auto at = std::lower_bound(samples.begin(), samples.end(), t - step * 1e-9,
                                     [](const TRunSample& s, double time) { return s.time < time; });
    if (at != samples.end()) ticks.push_back(size_t(at - samples.begin()));
  });
  return ticks;
}

// The ground slab, and the grey beyond it.
void DrawGround(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene) {
  const QRectF frame = layout.TopView();
  painter.save();
  painter.setClipRect(frame);
  painter.fillRect(frame, kBeyondGround);
  const QPointF g0 =
      layout.ToPixel({scene.groundCentre.x - scene.groundWidth / 2, scene.groundCentre.z - scene.groundDepth / 2});
  const QPointF g1 =
      layout.ToPixel({scene.groundCentre.x + scene.groundWidth / 2, scene.groundCentre.z + scene.groundDepth / 2});
  painter.fillRect(QRectF(g0, g1).intersected(frame.adjusted(-1, -1, 1, 1)), plotcolour::kGround);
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
    painter.drawText(QRectF(px - 40, frame.bottom() + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop, Number(x));
  });
  ForEachTick(low.z, high.z, step, [&](double z) {
    const double pz = layout.ToPixel({low.x, z}).y();
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(frame.left(), pz), QPointF(frame.right(), pz));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, pz - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     Number(z));
  });
  painter.setPen(kFrame);
  painter.drawText(QRectF(frame.left(), frame.bottom() + 22, frame.width(), 16), Qt::AlignHCenter, "x");
  painter.drawText(QRectF(frame.left() - kAxisRoom, frame.center().y() + 10, 16, 16), Qt::AlignLeft, "z");
}

// The pillar, and the ball's outline where it started and where it ended. The painter clips to
// the top view.
void DrawPillarAndBall(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                       const std::vector<TRunSample>& samples) {
  const double scale = layout.PixelsPerUnit();
  const double pillarRadius = scene.pillarRadius * scale;
  painter.setPen(QPen(plotcolour::kPillar.darker(150), 1.5));
  painter.setBrush(plotcolour::kPillar);
  painter.drawEllipse(layout.ToPixel(scene.pillarCentre), pillarRadius, pillarRadius);

  painter.setBrush(Qt::NoBrush);
  const double ballRadius = scene.ballRadius * scale;
  painter.setPen(QPen(plotcolour::kBall, 1, Qt::DashLine));
  painter.drawEllipse(layout.ToPixel(samples.front().ball), ballRadius, ballRadius);
  painter.setPen(QPen(plotcolour::kBall, 1));
  painter.drawEllipse(layout.ToPixel(samples.back().ball), ballRadius, ballRadius);
}

// Every track's path, broken where the run jumped; each tyre's track on the ground as wide as the
// robot's tyres, under the paths' centre lines.
void DrawPaths(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
               const std::vector<TRunSample>& samples, const std::vector<bool>& jumps) {
  const double tyreWidth = scene.wheelsWidth * layout.PixelsPerUnit();
  for (const TTrack& track : kTracks) {
    if (track.point != &TRunSample::wheel0 && track.point != &TRunSample::wheel1) continue;
    if (!(tyreWidth > track.width)) continue;
    QColor tint = track.colour;
    tint.setAlpha(70);
    painter.setPen(QPen(tint, tyreWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    TPathPen pen(painter, layout.TopView().toAlignedRect());
    for (size_t i = 0; i < samples.size(); ++i) {
      if (jumps[i]) pen.Lift();
      pen.LineTo(layout.ToPixel(samples[i].*track.point));
    }
  }
  for (const TTrack& track : kTracks) {
    painter.setPen(QPen(track.colour, track.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    TPathPen pen(painter, layout.TopView().toAlignedRect());
    for (size_t i = 0; i < samples.size(); ++i) {
      if (jumps[i]) pen.Lift();
      pen.LineTo(layout.ToPixel(samples[i].*track.point));
    }
  }
}

// Time ticks: a dot on every path, the time written beside the chassis's.
void DrawTimeTicks(QPainter& painter, const TRunPlotLayout& layout, const std::vector<TRunSample>& samples) {
  double tickStep = 1;
  painter.setFont(PlotFont(11));
  const std::vector<size_t> ticks = TimeTicks(samples, tickStep);
  // A tick names the time of the sample it marks, which sparse frames put after the round time:
  // one decimal more than the step has.
  const int decimals = std::clamp(int(std::ceil(-std::log10(tickStep) - 1e-9)), 0, 15) + 1;
  const bool large = std::fabs(samples.back().time) >= 1e15;  // no fixed decimals for such times
  for (size_t i : ticks) {
    for (const TTrack& track : kTracks) {
      painter.setPen(QPen(track.colour.darker(160), 1));
      painter.setBrush(Qt::white);
      painter.drawEllipse(layout.ToPixel(samples[i].*track.point), 3, 3);
    }
    painter.setPen(plotcolour::kChassis.darker(140));
    const QPointF at = layout.ToPixel(samples[i].chassis);
    const QString time = large ? Number(samples[i].time) : QLocale().toString(samples[i].time, 'f', decimals);
    painter.drawText(QRectF(at.x() + 6, at.y() - 18, 80, 16), Qt::AlignLeft, time + " s");
  }
}

// Start: an open circle; end: a filled square.
void DrawStartAndEnd(QPainter& painter, const TRunPlotLayout& layout, const std::vector<TRunSample>& samples) {
  for (const TTrack& track : kTracks) {
    painter.setPen(QPen(track.colour.darker(130), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(layout.ToPixel(samples.front().*track.point), 6, 6);
    painter.setBrush(track.colour);
    const QPointF end = layout.ToPixel(samples.back().*track.point);
    painter.drawRect(QRectF(end.x() - 5, end.y() - 5, 10, 10));
  }
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(12));
  const QPointF start = layout.ToPixel(samples.front().chassis), end = layout.ToPixel(samples.back().chassis);
  painter.drawText(QRectF(start.x() + 8, start.y() + 4, 60, 16), Qt::AlignLeft, "start");
  painter.drawText(QRectF(end.x() + 8, end.y() + 4, 60, 16), Qt::AlignLeft, "end");
}

// The legend above the frame.
void DrawLegend(QPainter& painter, const TRunPlotLayout& layout) {
  const QRectF frame = layout.TopView();
  painter.setFont(PlotFont(13));
  double x = frame.left();
  const double y = frame.top() - kTitleRoom / 2;
  for (const TTrack& track : kTracks) {
    painter.setPen(QPen(track.colour, 4));
    painter.drawLine(QPointF(x, y), QPointF(x + 20, y));
    painter.setPen(Qt::black);
    const QString name = track.name;
    painter.drawText(QRectF(x + 26, y - 9, 140, 18), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += 26 + painter.fontMetrics().horizontalAdvance(name) + 22;
  }
  painter.setPen(QPen(plotcolour::kPillar.darker(150), 1));
  painter.setBrush(plotcolour::kPillar);
  painter.drawEllipse(QPointF(x + 8, y), 7, 7);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(x + 20, y - 9, 200, 18), Qt::AlignLeft | Qt::AlignVCenter, "pillar");
}

void DrawTopView(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                 const std::vector<TRunSample>& samples, const std::vector<bool>& jumps) {
  DrawGround(painter, layout, scene);
  DrawGrid(painter, layout);

  painter.save();
  painter.setClipRect(layout.TopView());
  painter.setRenderHint(QPainter::Antialiasing);
  DrawPillarAndBall(painter, layout, scene, samples);
  DrawPaths(painter, layout, scene, samples, jumps);
  DrawTimeTicks(painter, layout, samples);
  DrawStartAndEnd(painter, layout, samples);
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(layout.TopView());
  DrawLegend(painter, layout);
}

// A series over time reduced to what a chart of a given width in pixels shows: per pixel column
// the first, lowest, highest and last value, in the order they came, so that a line through many
// points in one column is drawn as the few segments that show. Its size follows the width, not
// the run.
class TChartSeries {
 public:
  TChartSeries(QString title, double startTime, double endTime, int columns)
      : FTitle(std::move(title)), FStart(startTime), FEnd(endTime), FColumns(std::max(1, columns)) {}

  const QString& Title() const { return FTitle; }
  double Low() const { return FLow; }
  double High() const { return FHigh; }

  void Add(double time, double value) {
    if (!std::isfinite(value)) return;
    FLow = std::min(FLow, value);
    FHigh = std::max(FHigh, value);
    const double fraction = FEnd > FStart ? Fraction(time, FStart, FEnd) : 0;
    const long column = std::lround(std::clamp(fraction, 0.0, 1.0) * FColumns);
    if (!FOpen || column != FColumn) {
      Close();
      FOpen = true;
      FColumn = column;
      FFirst = FMin = FMax = FLast = {time, value};
      return;
    }
    if (value < FMin.y()) FMin = {time, value};
    if (value > FMax.y()) FMax = {time, value};
    FLast = {time, value};
  }

  // The reduced points, (time, value), in time order.
  const std::vector<QPointF>& Points() {
    Close();
    return FPoints;
  }

 private:
  // Writes out the column being filled.
  void Close() {
    if (!FOpen) return;
    FOpen = false;
    const bool minFirst = FMin.x() <= FMax.x();
    FPoints.push_back(FFirst);
    for (const QPointF& p : {minFirst ? FMin : FMax, minFirst ? FMax : FMin, FLast})
      if (p != FPoints.back()) FPoints.push_back(p);
  }

  QString FTitle;
  double FStart, FEnd;
  int FColumns;
  double FLow = INFINITY, FHigh = -INFINITY;
  std::vector<QPointF> FPoints;
  bool FOpen = false;
  long FColumn = 0;
  QPointF FFirst, FMin, FMax, FLast;
};

void DrawChart(QPainter& painter, const QRectF& frame, TChartSeries& series, double startTime, double endTime) {
  double low = series.Low(), high = series.High();
  if (!(low <= high)) low = high = 0;
  WidenFlatRange(low, high);
  const double pad = HalfSpan(low, high) * 0.1;
  low = Lower(low, pad);
  high = Higher(high, pad);
  if (!(endTime > startTime)) WidenFlatRange(startTime, endTime);
  auto toPixel = [&](double t, double v) {
    return QPointF(frame.left() + Fraction(t, startTime, endTime) * frame.width(),
                   frame.bottom() - Fraction(v, low, high) * frame.height());
  };

  painter.setFont(PlotFont(11));
  ForEachTick(low, high, TickStep(low, high, 5), [&](double v) {
    const double y = toPixel(startTime, v).y();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, y - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     Number(v));
  });
  ForEachTick(startTime, endTime, TickStep(startTime, endTime, 8), [&](double t) {
    const double x = toPixel(t, low).x();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
    painter.setPen(kFrame);
    painter.drawText(QRectF(x - 30, frame.bottom() + 3, 60, 14), Qt::AlignHCenter | Qt::AlignTop, Number(t));
  });

  painter.save();
  painter.setClipRect(frame);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF line;
  for (const QPointF& p : series.Points()) line << toPixel(p.x(), p.y());
  painter.setPen(QPen(plotcolour::kChassis, 1.5));
  painter.drawPolyline(line);
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(13));
  painter.drawText(QRectF(frame.left(), frame.top() - 20, frame.width(), 18), Qt::AlignLeft | Qt::AlignBottom,
                   series.Title());
}

// Speed over the ground plane between consecutive samples, in units per simulated second, left out
// across a jump; the heading unwrapped, so that a turn reads as a line and not a saw, from 0 turns
// again after a jump; the tilt as it is. Each reduced to the columns of its chart.
std::vector<TChartSeries> ChassisSeries(const TRunPlotLayout& layout, const TPlotScene& scene,
                                        const std::vector<TRunSample>& samples, const std::vector<bool>& jumps) {
  const double start = samples.front().time, end = samples.back().time;
  const int columns = int(std::ceil(layout.Chart(0).width()));
  std::vector<TChartSeries> series{{"chassis speed (units per simulated second)", start, end, columns},
                                   {"chassis heading (yaw, degrees, unwrapped)", start, end, columns},
                                   {"chassis tilt (degrees)", start, end, columns}};
  TChartSeries &speed = series[0], &heading = series[1], &tilt = series[2];
  double turns = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const TRunSample& s = samples[i];
    if (i > 0) {
      const TRunSample& before = samples[i - 1];
      const double dt = (s.time - before.time) * scene.timeScale;
      if (dt > 0 && !jumps[i]) speed.Add(s.time, PlaneSpeed(before.chassis, s.chassis, dt));
      const double turn = s.yaw - before.yaw;
      if (jumps[i])
        turns = 0;
      else if (turn > 180)
        turns -= 360;
      else if (turn < -180)
        turns += 360;
    }
    heading.Add(s.time, s.yaw + turns);
    tilt.Add(s.time, s.tilt);
  }
  return series;
}

}  // namespace

TRunPlotLayout::TRunPlotLayout(QSize size, const TPlotScene& scene, const std::vector<TRunSample>& samples)
    : FSize(size) {
  const double side = std::max(100.0, std::min(size.height() - kTitleRoom - kAxisRoom - kMargin,
                                               size.width() - kAxisRoom - kMargin - kAxisRoom - kChartWidth - kMargin));
  FTopView = QRectF(kAxisRoom, kTitleRoom + kMargin, side, side);

  TBounds bounds;
  bounds.Add(scene.pillarCentre, scene.pillarRadius);
  for (const TRunSample& s : samples) {
    bounds.Add(s.chassis);
    bounds.Add(s.wheel0);
    bounds.Add(s.wheel1);
    bounds.Add(s.ball, scene.ballRadius);
  }
  // In halves, so that paths near the largest double still have a finite span and centre.
  const double halfSpan = std::max(
      kMinimumSpan / 2, kSpanMargin * std::max(HalfSpan(bounds.minX, bounds.maxX), HalfSpan(bounds.minZ, bounds.maxZ)));
  FCentre = {bounds.minX / 2 + bounds.maxX / 2, bounds.minZ / 2 + bounds.maxZ / 2};
  FScale = side / 2 / halfSpan;
}

QPointF TRunPlotLayout::ToPixel(TPlanePoint p) const {
  // Far beyond the picture is as good as at its edge: the painter gets no huge coordinates.
  constexpr double kFar = 1e6;
  const double x = std::clamp((p.x - FCentre.x) * FScale, -kFar, kFar);
  const double z = std::clamp((p.z - FCentre.z) * FScale, -kFar, kFar);
  return FTopView.center() + QPointF(x, z);
}

TPlanePoint TRunPlotLayout::ToWorld(QPointF pixel) const {
  const QPointF offset = pixel - FTopView.center();
  return {FCentre.x + offset.x() / FScale, FCentre.z + offset.y() / FScale};
}

QRectF TRunPlotLayout::Chart(int index) const {
  const double left = FTopView.right() + kAxisRoom + kMargin;
  const double width = std::max(100.0, FSize.width() - kMargin - left);
  const double height = (FTopView.height() - 2 * kChartGap) / 3;
  return QRectF(left, FTopView.top() + index * (height + kChartGap), width, height);
}

void DrawRunPlot(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                 const std::vector<TRunSample>& samples) {
  VX_ASSERT_MSG(!samples.empty(), "A run to draw has at least one sample");
  painter.fillRect(QRectF(QPointF(0, 0), layout.Size()), Qt::white);
  const std::vector<bool> jumps = Jumps(scene, samples);
  DrawTopView(painter, layout, scene, samples, jumps);
  std::vector<TChartSeries> series = ChassisSeries(layout, scene, samples, jumps);
  for (int i = 0; i < 3; ++i)
    DrawChart(painter, layout.Chart(i), series[size_t(i)], samples.front().time, samples.back().time);
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(12));
  const QRectF last = layout.Chart(2);
  painter.drawText(QRectF(last.left(), last.bottom() + 20, last.width(), 16), Qt::AlignHCenter, "time (s)");
}

QImage RunPlotImage(const TPlotScene& scene, const std::vector<TRunSample>& samples, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawRunPlot(painter, TRunPlotLayout(size, scene, samples), scene, samples);
  return image;
}

namespace {
constexpr char SPictureExtension[] = "the picture \"{}\" must end in .png or .svg";
constexpr char SCannotWritePicture[] = "cannot write the picture \"{}\"";

QString Suffix(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower(); }
}  // namespace

void CheckPlotPath(const std::string& path) {
  const QString suffix = Suffix(path);
  if (suffix != "png" && suffix != "svg") throw vorlix::Exception(FormatMessage(SPictureExtension, path));
}

void SaveRunPlot(const std::string& path, const TPlotScene& scene, const std::vector<TRunSample>& samples) {
  CheckPlotPath(path);
  const QString file = QFile::decodeName(path.c_str());
  if (Suffix(path) == "png") {
    if (!RunPlotImage(scene, samples).save(file, "PNG"))
      throw vorlix::EFileError(FormatMessage(SCannotWritePicture, path), path);
    return;
  }
  const QSize size = TRunPlotLayout::kDefaultSize;
  QSvgGenerator svg;
  svg.setFileName(file);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle("Vorlix run");
  QPainter painter;
  if (!painter.begin(&svg)) throw vorlix::EFileError(FormatMessage(SCannotWritePicture, path), path);
  DrawRunPlot(painter, TRunPlotLayout(size, scene, samples), scene, samples);
  painter.end();
}

TPlotApplication::TPlotApplication() {
  if (QCoreApplication::instance()) return;
  // Painting text needs the font database of a QGuiApplication; the offscreen platform offers it
  // without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "vorlix-plot";
  static char* argv[] = {name, nullptr};
  FApplication = std::make_unique<QGuiApplication>(argc, argv);
}

TPlotApplication::~TPlotApplication() = default;
