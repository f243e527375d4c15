#pragma once
// The top view of a run: the static bodies' footprints, a grid of world coordinates, every
// robot's and moving body's path (start and end marked, time ticks along them) and the legend.
#include <QPainter>
#include <vector>

#include "RunPaths.h"
#include "plot/PlotScene.h"
#include "plot/RunPlotLayout.h"

namespace vxplot {

// jumps: per row, whether the run jumped there (Jumps()); no path is drawn across a jump.
void DrawTopView(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunPaths& paths,
                 const std::vector<bool>& jumps);

}  // namespace vxplot
