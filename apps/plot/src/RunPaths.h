#pragma once
// A run's tracks as the picture draws them: each robot's and moving body's columns of the table
// with what the scene says of it and its colours, and the rows that the run jumped to.
#include <QColor>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "plot/PlotScene.h"
#include "plot/RunTable.h"

namespace vxplot {

// A path over the ground plane: two columns of the table, which must outlive it.
struct TPlaneTrack {
  const std::vector<double>* x = nullptr;
  const std::vector<double>* z = nullptr;
  TPlanePoint At(std::size_t row) const { return {(*x)[row], (*z)[row]}; }
};

struct TRobotPaths {
  std::string name;
  TPlaneTrack chassis, wheel0, wheel1;
  const std::vector<double>* yaw = nullptr;   // degrees, wrapped as the CSV has it
  const std::vector<double>* tilt = nullptr;  // degrees
  plotcolour::TRobotColours colours;
  double wheelsWidth = 0;
  double rimSpeed = 25;
};

struct TBodyPath {
  std::string name;
  TPlaneTrack path;
  QColor colour;
  double radius = 0;
};

struct TRunPaths {
  const std::vector<double>* time = nullptr;
  std::vector<TRobotPaths> robots;  // the first robot first: the charts are its
  std::vector<TBodyPath> bodies;
  std::size_t Rows() const { return time->size(); }
};

// The run's tracks with the scene's data for each; the table must outlive them.
TRunPaths PathsOf(const TPlotScene& scene, const TRunTable& table);

// A line of the top view: one track, its pen and what the legend calls it.
struct TDrawnTrack {
  TPlaneTrack path;
  QColor colour;
  double width = 2;      // pixels
  double tyreWidth = 0;  // world units: a wheel's track on the ground; 0 for none
  QString name;
  bool inLegend = true;  // a further robot's wheels are not: its name goes with its chassis
};
// Every track, in the order they are drawn: the bodies, then each robot's wheels and chassis, so
// that a chassis's path shows over its wheels'.
std::vector<TDrawnTrack> DrawnTracks(const TRunPaths& paths);

// Units per simulated second over the ground plane; infinite for a move in no time.
double PlaneSpeed(TPlanePoint from, TPlanePoint to, double simulatedSeconds);

// Whether each row was reached by a jump ("Reset world", which puts every robot and body back at
// once), not by moving: a chassis or a body faster across the ground than one can go.
std::vector<bool> Jumps(const TPlotScene& scene, const TRunPaths& paths);

}  // namespace vxplot
