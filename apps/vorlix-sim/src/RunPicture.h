#pragma once
// vorlix-sim's pictures of runs: the top view's footprints and bodies from the scene the run was
// made in, and a run's CSV drawn into a PNG or SVG file.
#include <string>

#include "plot/RunPlot.h"
#include "world/RobotDescription.h"

// What the picture shows of a scene description (empty path: the stored scene): the ground slab
// and the pillar, found by their names as the world finds them, as footprints in their own
// colours; the ball's radius for the ball's path; the robot's wheel track and rim speed. Throws
// what reading the description throws.
TPlotScene PlotSceneOf(const std::string& scenePath, const TRobotDescription& robot = StockRobotDescription());

// Draws the run into picturePath (PNG or SVG by its extension). Throws what reading the scene
// throws, and vorlix::Exception naming the picture that cannot be written. Needs a
// TPlotApplication.
void PlotRun(const TRunTable& run, const std::string& picturePath, const std::string& scenePath,
             const TRobotDescription& robot = StockRobotDescription());
