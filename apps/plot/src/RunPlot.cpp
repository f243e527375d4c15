/*
 * Draws a whole run, the top view and then the charts, on a given painter or into a new image. The
 * paths and jumps are worked out once and shared by both parts.
 */
#include "plot/RunPlot.h"

#include <QPainter>

#include "Charts.h"
#include "RunPaths.h"
#include "TopView.h"
#include "base/Errors.h"

void DrawRunPlot(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunTable& run) {
  VX_ASSERT_MSG(run.Rows() > 0, "A run to draw has at least one row");
  // Has to come first: a new QImage holds uninitialised pixels.
  painter.fillRect(QRectF(QPointF(0, 0), layout.Size()), Qt::white);
  const vxplot::TRunPaths paths = vxplot::PathsOf(scene, run);
  const std::vector<bool> jumps = vxplot::Jumps(scene, paths);
  vxplot::DrawTopView(painter, layout, scene, paths, jumps);
  vxplot::DrawCharts(painter, layout, scene, paths, jumps);
}

QImage RunPlotImage(const TPlotScene& scene, const TRunTable& run, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  DrawRunPlot(painter, TRunPlotLayout(size, scene, run), scene, run);
  return image;
}
