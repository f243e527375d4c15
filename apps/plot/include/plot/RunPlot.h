#pragma once
// A run as a picture: on the left a top view of the ground slab and the pillar with the paths of
// the chassis, both wheels and the ball (start and end marked, time ticks along the paths); on the
// right the chassis's speed, heading and tilt over time. Drawn with Qt's painting, so it needs a
// QGuiApplication (TPlotApplication makes one without a display).
#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "plot/RunCsv.h"

class QGuiApplication;
class QPainter;

// What the top view shows of the world besides the paths, seen from above (x to the right, z down).
struct TPlotScene {
  TPlanePoint groundCentre;
  double groundWidth = 0;  // along x
  double groundDepth = 0;  // along z
  TPlanePoint pillarCentre;
  double pillarRadius = 0;
  double ballRadius = 0;
  double timeScale = 1;    // simulated seconds per second of the run's time, for the speed
  double wheelsWidth = 0;  // the robot's tyres: each wheel's path is drawn as a track this wide
  double rimSpeed = 25;    // the robot's R x w, units per simulated second: what the chassis can go
};

// The colours of the picture, for those who look at its pixels.
namespace plotcolour {
inline const QColor kGround{204, 251, 107};
inline const QColor kPillar{120, 120, 120};
inline const QColor kChassis{0, 60, 170};
inline const QColor kWheel0{210, 30, 30};
inline const QColor kWheel1{240, 130, 0};
inline const QColor kBall{150, 40, 170};
}  // namespace plotcolour

// Where things go in a picture of a given size: the top view, square, scaled to hold every path
// and the pillar; and the three charts beside it.
class TRunPlotLayout {
 public:
  static constexpr QSize kDefaultSize{1400, 800};

  TRunPlotLayout(QSize size, const TPlotScene& scene, const std::vector<TRunSample>& samples);

  QSize Size() const { return FSize; }
  QRectF TopView() const { return FTopView; }
  // The pixel of a world point of the ground plane in the top view.
  QPointF ToPixel(TPlanePoint p) const;
  // The world point of the ground plane at a pixel of the top view.
  TPlanePoint ToWorld(QPointF pixel) const;
  double PixelsPerUnit() const { return FScale; }
  // Speed (0), heading (1) and tilt (2), each a plotting frame with its axes.
  QRectF Chart(int index) const;

 private:
  QSize FSize;
  QRectF FTopView;
  TPlanePoint FCentre;  // the world point at the top view's centre
  double FScale = 1;    // pixels per world unit
};

void DrawRunPlot(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene,
                 const std::vector<TRunSample>& samples);
QImage RunPlotImage(const TPlotScene& scene, const std::vector<TRunSample>& samples,
                    QSize size = TRunPlotLayout::kDefaultSize);
// Throws vorlix::Exception unless path ends in .png or .svg (in any case).
void CheckPlotPath(const std::string& path);
// Writes a PNG or an SVG, by the extension of path. Throws vorlix::Exception for another
// extension or a file that cannot be written.
void SaveRunPlot(const std::string& path, const TPlotScene& scene, const std::vector<TRunSample>& samples);

// Makes the QGuiApplication that painting text needs, on Qt's offscreen platform so that no
// display is needed, unless the process has one already; frees it when it goes.
class TPlotApplication {
 public:
  TPlotApplication();
  ~TPlotApplication();
  TPlotApplication(const TPlotApplication&) = delete;
  TPlotApplication& operator=(const TPlotApplication&) = delete;

 private:
  std::unique_ptr<QGuiApplication> FApplication;
};
