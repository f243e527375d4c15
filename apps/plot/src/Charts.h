#pragma once
// The charts beside the top view: the first robot's chassis speed over the ground, heading and
// tilt over time.
#include <QPainter>
#include <vector>

#include "RunPaths.h"
#include "plot/PlotScene.h"
#include "plot/RunPlotLayout.h"

namespace vxplot {

// jumps: per row, whether the run jumped there; the speed leaves a jump out and the heading starts
// from 0 turns again after one.
void DrawCharts(QPainter& painter, const TRunPlotLayout& layout, const TPlotScene& scene, const TRunPaths& paths,
                const std::vector<bool>& jumps);

}  // namespace vxplot
