#pragma once
// A picture of a run written to a file: a PNG or an SVG, by the file's extension.
#include <string>

#include "plot/PlotScene.h"
#include "plot/RunTable.h"

// Throws vorlix::Exception unless path ends in .png or .svg (in any case).
void CheckPlotPath(const std::string& path);
// Writes a PNG or an SVG of the default size, by the extension of path. Throws vorlix::Exception
// for another extension or a file that cannot be written. Needs a TPlotApplication.
void SaveRunPlot(const std::string& path, const TPlotScene& scene, const TRunTable& run);
