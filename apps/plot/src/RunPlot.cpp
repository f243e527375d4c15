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
#include <cstdlib>
#include <functional>

#include "base/Errors.h"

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

// 1, 2 or 5 times a power of ten, at least raw.
double NiceStep(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw * (1 - 1e-9)) return factor * power;
  return 10 * power;
}

QString Number(double value) {
  if (std::fabs(value) < 1e-9) value = 0;
  return QLocale().toString(value, 'g', 6);
}

// Calls draw for every multiple of step within [low, high].
void ForEachTick(double low, double high, double step, const std::function<void(double)>& draw) {
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) draw(k * step);
}

struct TBounds {
  double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  void Add(TPlanePoint p, double radius = 0) {
    minX = std::min(minX, p.x - radius);
    maxX = std::max(maxX, p.x + radius);
    minZ = std::min(minZ, p.z - radius);
    maxZ = std::max(maxZ, p.z + radius);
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

// A path as polylines, broken where the run jumped.
std::vector<QPolygonF> Path(const TRunPlotLayout& layout, const std::vector<TRunSample>& samples,
                            const std::vector<bool>& jumps, TPlanePoint TRunSample::*point) {
  std::vector<QPolygonF> path(1);
  for (size_t i = 0; i < samples.size(); ++i) {
    if (jumps[i]) path.emplace_back();
    path.back() << layout.ToPixel(samples[i].*point);
  }
  return path;
}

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
  step = NiceStep((end - start) / 8);
  std::vector<size_t> ticks;
  size_t i = 0;
  for (double t = (std::floor(start / step) + 1) * step; t < end - step * 1e-9; t += step) {
    while (i < samples.size() && samples[i].time < t - step * 1e-9) ++i;
    if (i < samples.size()) ticks.push_back(i);
  }
  return ticks;
}

void DrawTopView(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                 const std::vector<TRunSample>& samples, const std::vector<bool>& jumps) {
  const QRectF frame = layout.TopView();
  const double scale = layout.PixelsPerUnit();

  painter.save();
  painter.setClipRect(frame);
  painter.fillRect(frame, kBeyondGround);
  const QPointF g0 =
      layout.ToPixel({scene.groundCentre.x - scene.groundWidth / 2, scene.groundCentre.z - scene.groundDepth / 2});
  const QPointF g1 =
      layout.ToPixel({scene.groundCentre.x + scene.groundWidth / 2, scene.groundCentre.z + scene.groundDepth / 2});
  painter.fillRect(QRectF(g0, g1), plotcolour::kGround);
  painter.restore();

  // A grid of round world coordinates, labelled outside the frame.
  const double worldSpan = frame.width() / scale;
  const double step = NiceStep(worldSpan / 8);
  const QPointF centre = frame.center();
  const double x0 = layout.ToPixel({0, 0}).x(), z0 = layout.ToPixel({0, 0}).y();
  const double lowX = (frame.left() - x0) / scale, highX = (frame.right() - x0) / scale;
  const double lowZ = (frame.top() - z0) / scale, highZ = (frame.bottom() - z0) / scale;
  painter.setFont(PlotFont(12));
  painter.setPen(QPen(kGrid, 1));
  ForEachTick(lowX, highX, step, [&](double x) {
    const double px = x0 + x * scale;
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(px, frame.top()), QPointF(px, frame.bottom()));
    painter.setPen(kFrame);
    painter.drawText(QRectF(px - 40, frame.bottom() + 4, 80, 16), Qt::AlignHCenter | Qt::AlignTop, Number(x));
  });
  ForEachTick(lowZ, highZ, step, [&](double z) {
    const double pz = z0 + z * scale;
    painter.setPen(QPen(kGrid, 1));
    painter.drawLine(QPointF(frame.left(), pz), QPointF(frame.right(), pz));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, pz - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     Number(z));
  });
  painter.drawText(QRectF(frame.left(), frame.bottom() + 22, frame.width(), 16), Qt::AlignHCenter, "x");
  painter.drawText(QRectF(frame.left() - kAxisRoom, centre.y() + 10, 16, 16), Qt::AlignLeft, "z");

  painter.save();
  painter.setClipRect(frame);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF pillar = layout.ToPixel(scene.pillarCentre);
  const double pillarRadius = scene.pillarRadius * scale;
  painter.setPen(QPen(plotcolour::kPillar.darker(150), 1.5));
  painter.setBrush(plotcolour::kPillar);
  painter.drawEllipse(pillar, pillarRadius, pillarRadius);

  // The ball's outline where it started and where it ended.
  painter.setBrush(Qt::NoBrush);
  const double ballRadius = scene.ballRadius * scale;
  painter.setPen(QPen(plotcolour::kBall, 1, Qt::DashLine));
  painter.drawEllipse(layout.ToPixel(samples.front().ball), ballRadius, ballRadius);
  painter.setPen(QPen(plotcolour::kBall, 1));
  painter.drawEllipse(layout.ToPixel(samples.back().ball), ballRadius, ballRadius);

  // Each tyre's track on the ground, as wide as the robot's tyres, under the paths' centre lines.
  for (const TTrack& track : kTracks) {
    if (track.point != &TRunSample::wheel0 && track.point != &TRunSample::wheel1) continue;
    QColor tint = track.colour;
    tint.setAlpha(70);
    painter.setPen(QPen(tint, scene.wheelsWidth * scale, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    if (scene.wheelsWidth * scale > track.width)
      for (const QPolygonF& line : Path(layout, samples, jumps, track.point)) painter.drawPolyline(line);
  }
  for (const TTrack& track : kTracks) {
    painter.setPen(QPen(track.colour, track.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& line : Path(layout, samples, jumps, track.point)) painter.drawPolyline(line);
  }

  // Time ticks: a dot on every path, the time written beside the chassis's.
  double tickStep = 1;
  painter.setFont(PlotFont(11));
  const std::vector<size_t> ticks = TimeTicks(samples, tickStep);
  // A tick names the time of the sample it marks, which sparse frames put after the round time:
  // one decimal more than the step has.
  const int decimals = std::max(0, int(std::ceil(-std::log10(tickStep) - 1e-9))) + 1;
  for (size_t i : ticks) {
    for (const TTrack& track : kTracks) {
      painter.setPen(QPen(track.colour.darker(160), 1));
      painter.setBrush(Qt::white);
      painter.drawEllipse(layout.ToPixel(samples[i].*track.point), 3, 3);
    }
    painter.setPen(plotcolour::kChassis.darker(140));
    const QPointF at = layout.ToPixel(samples[i].chassis);
    painter.drawText(QRectF(at.x() + 6, at.y() - 18, 80, 16), Qt::AlignLeft,
                     QLocale().toString(samples[i].time, 'f', decimals) + " s");
  }

  // Start: an open circle; end: a filled square.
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
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);

  // The legend above the frame.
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

struct TSeries {
  QString title;
  std::vector<QPointF> points;  // (time, value)
};

void DrawChart(QPainter& painter, const QRectF& frame, const TSeries& series, double startTime, double endTime) {
  double low = INFINITY, high = -INFINITY;
  for (const QPointF& p : series.points) {
    low = std::min(low, p.y());
    high = std::max(high, p.y());
  }
  if (series.points.empty()) low = high = 0;
  if (high - low < 1e-6) {
    low -= 1;
    high += 1;
  }
  const double pad = (high - low) * 0.05;
  low -= pad;
  high += pad;
  if (endTime - startTime < 1e-9) endTime = startTime + 1;
  auto toPixel = [&](double t, double v) {
    return QPointF(frame.left() + (t - startTime) / (endTime - startTime) * frame.width(),
                   frame.bottom() - (v - low) / (high - low) * frame.height());
  };

  painter.setFont(PlotFont(11));
  const double valueStep = NiceStep((high - low) / 5);
  ForEachTick(low, high, valueStep, [&](double v) {
    const double y = toPixel(startTime, v).y();
    painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
    painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
    painter.setPen(kFrame);
    painter.drawText(QRectF(frame.left() - kAxisRoom, y - 8, kAxisRoom - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     Number(v));
  });
  const double timeStep = NiceStep((endTime - startTime) / 8);
  ForEachTick(startTime, endTime, timeStep, [&](double t) {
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
  for (const QPointF& p : series.points) line << toPixel(p.x(), p.y());
  painter.setPen(QPen(plotcolour::kChassis, 1.5));
  painter.drawPolyline(line);
  painter.restore();

  painter.setPen(QPen(kFrame, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame);
  painter.setPen(Qt::black);
  painter.setFont(PlotFont(13));
  painter.drawText(QRectF(frame.left(), frame.top() - 20, frame.width(), 18), Qt::AlignLeft | Qt::AlignBottom,
                   series.title);
}

// Speed over the ground plane between consecutive samples, in units per simulated second, left out
// across a jump; the heading unwrapped, so that a turn reads as a line and not a saw, from 0 turns
// again after a jump; the tilt as it is.
std::vector<TSeries> ChassisSeries(const TPlotScene& scene, const std::vector<TRunSample>& samples,
                                   const std::vector<bool>& jumps) {
  TSeries speed{"chassis speed (units per simulated second)", {}};
  TSeries heading{"chassis heading (yaw, degrees, unwrapped)", {}};
  TSeries tilt{"chassis tilt (degrees)", {}};
  double turns = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const TRunSample& s = samples[i];
    if (i > 0) {
      const TRunSample& before = samples[i - 1];
      const double dt = (s.time - before.time) * scene.timeScale;
      if (dt > 0 && !jumps[i]) speed.points.emplace_back(s.time, PlaneSpeed(before.chassis, s.chassis, dt));
      const double turn = s.yaw - before.yaw;
      if (jumps[i])
        turns = 0;
      else if (turn > 180)
        turns -= 360;
      else if (turn < -180)
        turns += 360;
    }
    heading.points.emplace_back(s.time, s.yaw + turns);
    tilt.points.emplace_back(s.time, s.tilt);
  }
  return {speed, heading, tilt};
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
  const double span =
      std::max(kMinimumSpan, kSpanMargin * std::max(bounds.maxX - bounds.minX, bounds.maxZ - bounds.minZ));
  FCentre = {(bounds.minX + bounds.maxX) / 2, (bounds.minZ + bounds.maxZ) / 2};
  FScale = side / span;
}

QPointF TRunPlotLayout::ToPixel(TPlanePoint p) const {
  return FTopView.center() + QPointF((p.x - FCentre.x) * FScale, (p.z - FCentre.z) * FScale);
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
  const std::vector<TSeries> series = ChassisSeries(scene, samples, jumps);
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
QString Suffix(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower(); }
}  // namespace

void CheckPlotPath(const std::string& path) {
  const QString suffix = Suffix(path);
  if (suffix != "png" && suffix != "svg")
    throw vorlix::Exception("the picture \"" + path + "\" must end in .png or .svg");
}

void SaveRunPlot(const std::string& path, const TPlotScene& scene, const std::vector<TRunSample>& samples) {
  CheckPlotPath(path);
  const QString file = QFile::decodeName(path.c_str());
  if (Suffix(path) == "png") {
    if (!RunPlotImage(scene, samples).save(file, "PNG"))
      throw vorlix::Exception("cannot write the picture \"" + path + "\"");
    return;
  }
  const QSize size = TRunPlotLayout::kDefaultSize;
  QSvgGenerator svg;
  svg.setFileName(file);
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle("Vorlix run");
  QPainter painter;
  if (!painter.begin(&svg)) throw vorlix::Exception("cannot write the picture \"" + path + "\"");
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
