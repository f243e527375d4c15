#pragma once
// vorlix-sim's pictures of runs: the top view's footprints and bodies from the world the run was
// made in, and a run's CSV drawn into a PNG or SVG file.
#include <string>

#include "plot/RunPlot.h"
#include "world/WorldModel.h"

// What the picture shows of a world: each static body's footprint seen from above in its object's
// colour, each moving body's size under its log name, each robot's tyre width and R x w under its
// columns' prefix.
TPlotScene PlotSceneOf(const TWorldModel& world);

// Draws the run into picturePath (PNG or SVG by its extension). Throws vorlix::Exception naming the
// picture that cannot be written. Needs a TPlotApplication.
void PlotRun(const TRunTable& run, const std::string& picturePath, const TWorldModel& world);
