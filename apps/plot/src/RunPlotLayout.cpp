#include "plot/RunPlotLayout.h"

#include <algorithm>

#include "Footprints.h"
#include "PlotStyle.h"
#include "RunPaths.h"
#include "Ticks.h"

using namespace vxplot;

namespace {

constexpr double kMinimumSpan = 40;  // world units: a robot standing still still shows its neighbourhood
constexpr double kSpanMargin = 1.15;

TPlaneBox PathsBox(const TRunPaths& paths) {
  TPlaneBox box;
  for (std::size_t i = 0; i < paths.Rows(); ++i) {
    for (const TRobotPaths& robot : paths.robots) {
      box.Add(robot.chassis.At(i));
      box.Add(robot.wheel0.At(i));
      box.Add(robot.wheel1.At(i));
    }
    for (const TBodyPath& body : paths.bodies) box.Add(body.path.At(i), body.radius);
  }
  return box;
}

// Whether a robot starts on the footprint: the floor of the run, whatever the run does after.
bool UnderARobotsStart(const TFootprint& footprint, const TRunPaths& paths) {
  return std::any_of(paths.robots.begin(), paths.robots.end(),
                     [&](const TRobotPaths& robot) { return Holds(footprint, robot.chassis.At(0)); });
}

}  // namespace

TRunPlotLayout::TRunPlotLayout(QSize size, const TPlotScene& scene, const TRunTable& run) : FSize(size) {
  const double side = std::max(100.0, std::min(size.height() - kTitleRoom - kAxisRoom - kMargin,
                                               size.width() - kAxisRoom - kMargin - kAxisRoom - kChartWidth - kMargin));
  FTopView = QRectF(kAxisRoom, kTitleRoom + kMargin, side, side);

  const TRunPaths runPaths = PathsOf(scene, run);
  const TPlaneBox paths = PathsBox(runPaths);
  const double pathsHalfSize = std::max(kMinimumSpan / 2, paths.HalfSize());
  TPlaneBox bounds = paths;
  for (const TFootprint& footprint : scene.footprints) {
    const TPlaneBox box = BoxOf(footprint);
    const bool fits = !box.Empty() && box.HalfSize() <= kLargestFootprintToFit * pathsHalfSize &&
                      !UnderARobotsStart(footprint, runPaths);
    FBackdrops.push_back(!fits);
    if (fits) bounds.AddBox(box);
  }
  // In halves, so that paths near the largest double still have a finite span and centre.
  const double halfSpan = std::max(kMinimumSpan / 2, kSpanMargin * bounds.HalfSize());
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
