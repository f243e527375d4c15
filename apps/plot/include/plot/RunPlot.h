#pragma once
// A run as a picture: on the left a top view of the static bodies' footprints with the paths of
// every robot's chassis and wheels and of every moving body (start and end marked, time ticks
// along the paths); on the right the first robot's speed, heading and tilt over time. Drawn with
// Qt's painting, so it needs a QGuiApplication (TPlotApplication makes one without a display).
#include <QImage>
#include <QSize>

#include "plot/PlotApplication.h"
#include "plot/PlotFile.h"
#include "plot/PlotScene.h"
#include "plot/RunPlotLayout.h"
#include "plot/RunTable.h"

class QPainter;

// run must have a row at least.
void DrawRunPlot(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunTable& run);
QImage RunPlotImage(const TPlotScene& scene, const TRunTable& run, QSize size = TRunPlotLayout::kDefaultSize);
