/*
 * Writes a run's picture to a PNG or SVG file, chosen by the path's suffix in either letter case.
 * A PNG is drawn as an image in memory first, while an SVG is painted straight into its generator.
 * Failing to save the image or to begin the SVG throws EFileError with the path.
 */
#include "plot/PlotFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgGenerator>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "plot/RunPlot.h"

namespace {

constexpr char SPictureExtension[] = "the picture \"{}\" must end in .png or .svg";
constexpr char SCannotWritePicture[] = "cannot write the picture \"{}\"";

QString Suffix(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower(); }

}  // namespace

void CheckPlotPath(const std::string& path) {
  const QString suffix = Suffix(path);
  if (suffix != "png" && suffix != "svg") throw vorlix::Exception(FormatMessage(SPictureExtension, path));
}

void SaveRunPlot(const std::string& path, const TPlotScene& scene, const TRunTable& run) {
  // After this check a suffix other than png can only be svg, which the code below relies on.
  CheckPlotPath(path);
  const QString file = QFile::decodeName(path.c_str());
  if (Suffix(path) == "png") {
    if (!RunPlotImage(scene, run).save(file, "PNG"))
      throw vorlix::EFileError(FormatMessage(SCannotWritePicture, path), path);
    return;
  }
  const QSize size = TRunPlotLayout::kDefaultSize;
  QSvgGenerator svg;
  svg.setFileName(file);
  svg.setSize(size);
  // The view box equals the size, so one unit of the layout is one pixel of the SVG.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  svg.setTitle("Vorlix run");
  QPainter painter;
  if (!painter.begin(&svg)) throw vorlix::EFileError(FormatMessage(SCannotWritePicture, path), path);
  DrawRunPlot(painter, TRunPlotLayout(size, scene, run), scene, run);
  painter.end();
}
