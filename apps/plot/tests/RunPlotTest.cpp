// Pictures of runs: the pillar, the ground and the paths where they belong, the charts beside
// them, and the files written.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "plot/RunPlot.h"

namespace {

class TPlotEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { FApplication = std::make_unique<TPlotApplication>(); }
  void TearDown() override { FApplication.reset(); }

 private:
  std::unique_ptr<TPlotApplication> FApplication;
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TPlotEnvironment);

// The scene the pictures below are checked against: a 500 x 500 slab centred on the origin, a
// pillar of radius 5 at (40, 0) and a ball of radius 8. The plot takes any scene; vorlix-sim gives
// it the stored one.
TPlotScene TestScene() {
  TPlotScene scene;
  scene.groundWidth = 500;
  scene.groundDepth = 500;
  scene.pillarCentre = {40, 0};
  scene.pillarRadius = 5;
  scene.ballRadius = 8;
  scene.timeScale = 5;
  return scene;
}

// A straight drive from `from` to `to` at 60 frames a second for `seconds`, the wheels 12.5 to
// either side, the ball resting on the pillar; the yaw runs from yaw0 to yaw1 as the CSV would
// show it, wrapped into (-180, 180].
std::vector<TRunSample> StraightRun(TPlanePoint from, TPlanePoint to, double seconds, double yaw0 = 0,
                                    double yaw1 = 0) {
  std::vector<TRunSample> samples;
  const int frames = int(std::lround(seconds * 60));
  for (int i = 0; i <= frames; ++i) {
    const double f = double(i) / frames;
    TRunSample s;
    s.time = i / 60.0;
    s.chassis = {from.x + f * (to.x - from.x), from.z + f * (to.z - from.z)};
    s.wheel0 = {s.chassis.x, s.chassis.z - 12.5};
    s.wheel1 = {s.chassis.x, s.chassis.z + 12.5};
    s.ball = {40, 0};
    s.yaw = std::remainder(yaw0 + f * (yaw1 - yaw0), 360.0);
    samples.push_back(s);
  }
  return samples;
}

bool Near(QColor seen, QColor wanted, int tolerance = 40) {
  return std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
             std::abs(seen.blue() - wanted.blue()) <=
         tolerance;
}

std::string Describe(QColor c) {
  return "rgb(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

TEST(RunPlot, TheTopViewShowsThePillarTheGroundAndThePathsWhereTheyBelong) {
  const TPlotScene scene = TestScene();
  const auto run = StraightRun({0, 0}, {-60, 0}, 4);
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  ASSERT_GT(layout.PixelsPerUnit(), 3);  // so that a unit or two apart lands on other pixels
  // Between the time ticks, which lie every 0.5 s (7.5 units) with a white dot each; off the grid
  // lines at multiples of 20 except where a path or the pillar is drawn over them.
  const struct {
    TPlanePoint at;
    QColor colour;
    const char* what;
  } cases[] = {
      {{43, 0}, plotcolour::kPillar, "pillar, inside its radius beside the ball's marks"},
      {{40, -3.5}, plotcolour::kPillar, "pillar, the other way"},
      {{44.6, 4.6}, plotcolour::kGround, "ground just outside the pillar, off the grid lines"},
      {{-33.75, 0}, plotcolour::kChassis, "chassis path"},
      {{-33.75, -12.5}, plotcolour::kWheel0, "left wheel's path"},
      {{-33.75, 12.5}, plotcolour::kWheel1, "right wheel's path"},
      {{-33.75, 6}, plotcolour::kGround, "ground between the paths"},
      {{-33.75, 30}, plotcolour::kGround, "ground beyond the paths"},
      {{0, 0}, Qt::white, "the chassis's start: an open circle"},
      {{-60, 0}, plotcolour::kChassis, "the chassis's end: a filled square"},
  };
  for (const auto& c : cases) {
    const QPoint pixel = layout.ToPixel(c.at).toPoint();
    ASSERT_TRUE(layout.TopView().contains(pixel)) << c.what;
    const QColor seen = image.pixelColor(pixel);
    EXPECT_TRUE(Near(seen, c.colour)) << c.what << " at (" << c.at.x << ", " << c.at.z << "): " << Describe(seen)
                                      << " instead of " << Describe(c.colour);
  }
}

// "Reset world" puts the robot back in one frame: no path runs across the jump.
TEST(RunPlot, APathBreaksWhereTheRunJumped) {
  const TPlotScene scene = TestScene();
  auto run = StraightRun({0, -40}, {-60, -40}, 2);
  const double resetAt = run.back().time + 1 / 60.0;
  for (TRunSample s : StraightRun({-5, 0}, {-5, 30}, 2)) {
    s.time += resetAt;
    run.push_back(s);
  }
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  const struct {
    TPlanePoint at;
    QColor colour;
    const char* what;
  } cases[] = {
      {{-33, -40}, plotcolour::kChassis, "the path before the jump"},
      {{-5, 11}, plotcolour::kChassis, "the path after it"},
      {{-33, -22}, plotcolour::kGround, "across the jump"},
  };
  for (const auto& c : cases) {
    const QColor seen = image.pixelColor(layout.ToPixel(c.at).toPoint());
    EXPECT_TRUE(Near(seen, c.colour)) << c.what << ": " << Describe(seen);
  }
}

TEST(RunPlot, TheGroundEndsAtTheSlabsEdge) {
  const TPlotScene scene = TestScene();
  const auto run = StraightRun({200, 100}, {245, 100}, 3);
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({247, 120}).toPoint()), plotcolour::kGround));
  EXPECT_FALSE(Near(image.pixelColor(layout.ToPixel({253, 120}).toPoint()), plotcolour::kGround));
}

// The charts' value ranges come from the run: a constant speed sits in the middle of its chart;
// a heading that runs from 170 through 180 to -170 (wrapped) is unwrapped into one straight rise,
// so at half time it is in the middle too, where a wrapped one would be at the edge.
TEST(RunPlot, ChartsShowSpeedPerSimulatedSecondAndTheUnwrappedHeading) {
  const TPlotScene scene = TestScene();
  const auto run = StraightRun({0, 0}, {-60, 0}, 4, 170, 190);
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  for (int chart : {0, 1}) {
    const QPoint middle = layout.Chart(chart).center().toPoint();
    bool found = false;
    for (int dy = -2; dy <= 2; ++dy)
      found = found || Near(image.pixelColor(middle + QPoint(0, dy)), plotcolour::kChassis, 120);
    EXPECT_TRUE(found) << "chart " << chart;
  }
}

// A run that goes back and forth between x = -30 and x = -10 every frame, thousands of times,
// its tilt between 0 and 10: the picture must still show the whole stretch and the whole range,
// not whichever half a thinned path happens to keep.
TEST(RunPlot, ABusyPathIsDrawnAsItLooks) {
  const TPlotScene scene = TestScene();
  std::vector<TRunSample> run;
  for (int i = 0; i < 20000; ++i) {
    TRunSample s;
    s.time = i / 60.0;
    s.chassis = {i % 2 ? -10.0 : -30.0, 0};
    s.wheel0 = {s.chassis.x, -12.5};
    s.wheel1 = {s.chassis.x, 12.5};
    s.ball = {40, 0};
    s.tilt = i % 2 ? 10 : 0;
    run.push_back(s);
  }
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  for (double x : {-28.0, -20.0, -12.0})
    EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({x, 0}).toPoint()), plotcolour::kChassis)) << "x = " << x;
  EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({-20, 6}).toPoint()), plotcolour::kGround));

  // In the tilt chart every column spans from 0 to 10: a line up the middle column from near its
  // bottom to near its top.
  const QRectF tilt = layout.Chart(2);
  const int x = int(tilt.center().x());
  for (double at : {0.2, 0.5, 0.8}) {
    const int y = int(tilt.top() + at * tilt.height());
    bool found = false;
    for (int dx = -1; dx <= 1; ++dx) found = found || Near(image.pixelColor(x + dx, y), plotcolour::kChassis, 120);
    EXPECT_TRUE(found) << "tilt chart at " << at << " of its height";
  }
}

// Any finite run is drawn, in time that does not depend on its numbers: positions and times near
// the largest double, a run standing still far from the origin, a single row.
TEST(RunPlot, RunsOfAnyFiniteRangeAreDrawn) {
  constexpr double kHuge = 1e308;
  auto sample = [](double t, double x, double z) {
    TRunSample s;
    s.time = t;
    s.chassis = s.wheel0 = s.wheel1 = s.ball = {x, z};
    s.yaw = s.tilt = x;
    return s;
  };
  const struct {
    const char* what;
    std::vector<TRunSample> run;
  } cases[] = {
      {"a span near the largest double", {sample(0, -kHuge, kHuge), sample(kHuge, kHuge, -kHuge)}},
      {"a span of zero far out", {sample(1e300, 1e300, 1e300), sample(1e300, 1e300, 1e300)}},
      {"a step far out", {sample(0, 1e300, -1e300), sample(1, 1e300 + 1e285, -1e300)}},
      {"a single row", {sample(0, 3, 4)}},
  };
  const TPlotScene scene = TestScene();
  for (const auto& c : cases) {
    const QImage image = RunPlotImage(scene, c.run);
    const TRunPlotLayout layout(image.size(), scene, c.run);
    const QPoint end = layout.ToPixel(c.run.back().chassis).toPoint();
    EXPECT_TRUE(layout.TopView().contains(end)) << c.what;
    EXPECT_TRUE(Near(image.pixelColor(end), plotcolour::kChassis)) << c.what << ": " << Describe(image.pixelColor(end));
  }
}

class PlotFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("vorlix-plot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  const TPlotScene scene_ = TestScene();
  const std::vector<TRunSample> run_ = StraightRun({0, 0}, {-30, 10}, 2);
};

TEST_F(PlotFiles, WritesPngOrSvgByTheExtension) {
  SaveRunPlot(Path("run.png"), scene_, run_);
  QImage png;
  ASSERT_TRUE(png.load(QString::fromStdString(Path("run.png")), "PNG"));
  EXPECT_EQ(png.size(), TRunPlotLayout::kDefaultSize);

  SaveRunPlot(Path("run.SVG"), scene_, run_);
  std::ifstream in(Path("run.SVG"));
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("<polyline"), std::string::npos);
  EXPECT_NE(svg.find("chassis"), std::string::npos);
}

TEST_F(PlotFiles, AnUnknownExtensionOrAnUnwritablePlaceIsAnError) {
  for (const std::string& name : {std::string("run.jpg"), std::string("run"), std::string("no-such-dir/run.png"),
                                  std::string("no-such-dir/run.svg")}) {
    const std::string path = Path(name);
    EXPECT_THROW(SaveRunPlot(path, scene_, run_), std::exception) << name;
    EXPECT_FALSE(std::filesystem::exists(path)) << name;
  }
}

}  // namespace
