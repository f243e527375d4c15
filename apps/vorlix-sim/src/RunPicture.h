#pragma once
// vorlix-sim's pictures of runs: the top view's ground, pillar and ball from the scene the run was
// made in, and a run's CSV drawn into a PNG or SVG file.
#include <istream>
#include <string>
#include <vector>

#include "plot/RunPlot.h"
#include "world/RobotDescription.h"

// The ground slab, the pillar and the ball of a scene description (empty path: the stored scene),
// found by their names as the world finds them, and the robot's wheel track. Throws what reading
// the description throws.
TPlotScene PlotSceneOf(const std::string& scenePath, const TRobotDescription& robot = StockRobotDescription());

// Draws the run into picturePath (PNG or SVG by its extension). Throws what reading the scene
// throws, and vorlix::Exception naming the picture that cannot be written. Needs a
// TPlotApplication.
void PlotRun(const std::vector<TRunSample>& run, const std::string& picturePath, const std::string& scenePath,
             const TRobotDescription& robot = StockRobotDescription());
