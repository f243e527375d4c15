// Pictures of runs: the footprints, the ground and every robot's and body's path where they
// belong, the charts beside them, and the files written.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QFile>
#include <QImage>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "plot/RunCsv.h"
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
// pillar of radius 5 at (40, 0) and a ball of radius 8, as the stored scene has them.
TPlotScene TestScene() {
  TPlotScene scene;
  scene.footprints.push_back({TFootprintRectangle{{0, 0}, 500, 500, 0}, plotcolour::kGround, ""});
  scene.footprints.push_back({TFootprintCircle{{40, 0}, 5}, plotcolour::kPillar, "pillar"});
  scene.bodies.push_back({"ball", 8});
  scene.timeScale = 5;
  return scene;
}

// A run's rows by its header's columns, read back through the CSV, as vorlix-sim would write it.
struct TTestRun {
  std::vector<std::string> header{"time"};
  std::vector<std::vector<double>> rows;

  // Columns for a robot (prefix "" for the first) and a moving body.
  void AddRobot(const std::string& prefix) {
    for (const char* column : {"chassis_x", "chassis_y", "chassis_z", "chassis_yaw", "chassis_tilt", "wheel0_x",
                               "wheel0_y", "wheel0_z", "wheel1_x", "wheel1_y", "wheel1_z"})
      header.push_back((prefix.empty() ? "" : prefix + "_") + column);
  }
  void AddBody(const std::string& name) {
    for (const char* axis : {"_x", "_y", "_z"}) header.push_back(name + axis);
  }

  TRunTable Table() const {
    std::string csv;
    for (std::size_t c = 0; c < header.size(); ++c) csv += (c ? "," : "") + header[c];
    csv += '\n';
    char cell[64];
    for (const auto& row : rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c) csv += ',';
        csv.append(cell, std::to_chars(cell, cell + sizeof cell, row[c]).ptr);
      }
      csv += '\n';
    }
    std::istringstream in(csv);
    return ReadRunCsv(in);
  }
};

// A robot's cells: the chassis at p with its wheels 12.5 to either side along z.
void RobotCells(std::vector<double>& row, TPlanePoint p, double yaw = 0, double tilt = 0) {
  row.insert(row.end(), {p.x, 3, p.z, yaw, tilt, p.x, 5, p.z - 12.5, p.x, 5, p.z + 12.5});
}
void BodyCells(std::vector<double>& row, TPlanePoint p) { row.insert(row.end(), {p.x, 10, p.z}); }

TPlanePoint Between(TPlanePoint from, TPlanePoint to, double f) {
  return {from.x + f * (to.x - from.x), from.z + f * (to.z - from.z)};
}

// The stock world's columns: a straight drive from `from` to `to` at 60 frames a second for
// `seconds`, the ball resting on the pillar; the yaw runs from yaw0 to yaw1 as the CSV would show
// it, wrapped into (-180, 180].
TTestRun StraightRun(TPlanePoint from, TPlanePoint to, double seconds, double yaw0 = 0, double yaw1 = 0) {
  TTestRun run;
  run.AddRobot("");
  run.AddBody("ball");
  const int frames = int(std::lround(seconds * 60));
  for (int i = 0; i <= frames; ++i) {
    const double f = double(i) / frames;
    std::vector<double> row{i / 60.0};
    RobotCells(row, Between(from, to, f), std::remainder(yaw0 + f * (yaw1 - yaw0), 360.0));
    BodyCells(row, {40, 0});
    run.rows.push_back(row);
  }
  return run;
}

bool Near(QColor seen, QColor wanted, int tolerance = 40) {
  return std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
             std::abs(seen.blue() - wanted.blue()) <=
         tolerance;
}

std::string Describe(QColor c) {
  return "rgb(" + std::to_string(c.red()) + ", " + std::to_string(c.green()) + ", " + std::to_string(c.blue()) + ")";
}

struct TPixelCase {
  TPlanePoint at;
  QColor colour;
  std::string what;
};

// Checks the picture's colour at each world point of the top view.
void ExpectColours(const TPlotScene& scene, const TRunTable& run, const std::vector<TPixelCase>& cases) {
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  for (const auto& c : cases) {
    // The pixel that holds the point: a line of two pixels' width covers it whole.
    const QPointF at = layout.ToPixel(c.at);
    const QPoint pixel(int(std::floor(at.x())), int(std::floor(at.y())));
    ASSERT_TRUE(layout.TopView().contains(pixel)) << c.what;
    const QColor seen = image.pixelColor(pixel);
    EXPECT_TRUE(Near(seen, c.colour)) << c.what << " at (" << c.at.x << ", " << c.at.z << "): " << Describe(seen)
                                      << " instead of " << Describe(c.colour);
  }
}

TEST(RunPlot, TheTopViewShowsThePillarTheGroundAndThePathsWhereTheyBelong) {
  const TPlotScene scene = TestScene();
  const TRunTable run = StraightRun({0, 0}, {-60, 0}, 4).Table();
  ASSERT_GT(TRunPlotLayout(TRunPlotLayout::kDefaultSize, scene, run).PixelsPerUnit(), 3);  // a unit or two apart
  // Between the time ticks, which lie every 0.5 s (7.5 units) with a white dot each; off the grid
  // lines at multiples of 20 except where a path or the pillar is drawn over them.
  ExpectColours(scene, run,
                {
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
                });
}

// Two robots and two moving bodies, each with its own colours: the second robot's chassis and
// wheels and the second body take the palettes' second colours.
TEST(RunPlot, EveryRobotsAndBodysPathIsDrawnInItsColours) {
  TTestRun test;
  test.AddRobot("");
  test.AddBody("ball");
  test.AddRobot("scout");
  test.AddBody("crate1");
  const TPlanePoint robot0[] = {{0, 0}, {-60, 0}}, robot1[] = {{10, -40}, {-50, -40}}, ball[] = {{40, 30}, {-20, 30}},
                    crate[] = {{-60, 55}, {0, 55}};
  for (int i = 0; i <= 240; ++i) {
    const double f = i / 240.0;
    std::vector<double> row{i / 60.0};
    RobotCells(row, Between(robot0[0], robot0[1], f));
    BodyCells(row, Between(ball[0], ball[1], f));
    RobotCells(row, Between(robot1[0], robot1[1], f));
    BodyCells(row, Between(crate[0], crate[1], f));
    test.rows.push_back(row);
  }
  TPlotScene scene = TestScene();
  scene.footprints.resize(1);  // the ground alone
  // At 2.25 s, midway between two time ticks.
  const double f = 2.25 / 4;
  const TPlanePoint scout = Between(robot1[0], robot1[1], f);
  const plotcolour::TRobotColours& second = plotcolour::Robot(1);
  ExpectColours(scene, test.Table(),
                {
                    {Between(robot0[0], robot0[1], f), plotcolour::kChassis, "the first robot's chassis"},
                    {scout, second.chassis, "the second robot's chassis"},
                    {{scout.x, scout.z - 12.5}, second.wheel0, "the second robot's left wheel"},
                    {{scout.x, scout.z + 12.5}, second.wheel1, "the second robot's right wheel"},
                    {{scout.x, scout.z + 6}, plotcolour::kGround, "between the second robot's paths"},
                    {Between(ball[0], ball[1], f), plotcolour::kBall, "the first body"},
                    {Between(crate[0], crate[1], f), plotcolour::Body(1), "the second body"},
                    {crate[1], plotcolour::Body(1), "the second body's end: a filled square"},
                });
}

// "Reset world" puts the robot back in one frame: no path runs across the jump.
TEST(RunPlot, APathBreaksWhereTheRunJumped) {
  TTestRun test = StraightRun({0, -40}, {-60, -40}, 2);
  const double resetAt = test.rows.back()[0] + 1 / 60.0;
  for (std::vector<double> row : StraightRun({-5, 0}, {-5, 30}, 2).rows) {
    row[0] += resetAt;
    test.rows.push_back(row);
  }
  ExpectColours(TestScene(), test.Table(),
                {
                    {{-33, -40}, plotcolour::kChassis, "the path before the jump"},
                    {{-5, 11}, plotcolour::kChassis, "the path after it"},
                    {{-33, -22}, plotcolour::kGround, "across the jump"},
                });
}

TEST(RunPlot, TheGroundEndsAtTheSlabsEdge) {
  const TPlotScene scene = TestScene();
  const TRunTable run = StraightRun({200, 100}, {245, 100}, 3).Table();
  const QImage image = RunPlotImage(scene, run);
  const TRunPlotLayout layout(image.size(), scene, run);
  EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({247, 120}).toPoint()), plotcolour::kGround));
  EXPECT_FALSE(Near(image.pixelColor(layout.ToPixel({253, 120}).toPoint()), plotcolour::kGround));
}

// Each kind of footprint where it lies, in its colour, over the ground: a rectangle turned by 30
// degrees fills its own corners and not those of the same rectangle unturned; a circle; and a
// polygon of two outlines that turn opposite ways, overlapping, filled as their union.
TEST(RunPlot, FootprintsOfEveryKindAreDrawnWhereTheyLie) {
  const QColor crate{90, 60, 20}, drum{255, 190, 220}, bay{120, 200, 255};
  const TFootprintRectangle box{{-30, 30}, 20, 10, 30};
  TPlotScene scene = TestScene();
  scene.footprints.resize(1);
  scene.footprints.push_back({box, crate, "crate"});
  scene.footprints.push_back({TFootprintCircle{{-45, -30}, 6}, drum, "drum"});
  scene.footprints.push_back(
      {TFootprintPolygon{{{{10, 30}, {30, 30}, {30, 36}, {10, 36}}, {{10, 30}, {10, 50}, {16, 50}, {16, 30}}}}, bay,
       "bay"});

  // A point of the box at (u, v) along its own x and z axes.
  const double a = box.angle * M_PI / 180;
  auto onBox = [&](double u, double v) {
    return TPlanePoint{box.centre.x + u * std::cos(a) + v * std::sin(a),
                       box.centre.z - u * std::sin(a) + v * std::cos(a)};
  };
  std::vector<TPixelCase> cases;
  for (const double su : {-1.0, 1.0})
    for (const double sv : {-1.0, 1.0}) {
      const std::string corner = std::to_string(int(su)) + ", " + std::to_string(int(sv));
      cases.push_back({onBox(su * 9, sv * 4), crate, "the turned box just inside its corner " + corner});
      cases.push_back({onBox(su * 12, sv * 7), plotcolour::kGround, "the ground beyond its corner " + corner});
    }
  cases.push_back({{box.centre.x + 9, box.centre.z + 4}, plotcolour::kGround, "the unturned box's corner"});
  cases.push_back({{-45, -30}, drum, "the circle's centre"});
  cases.push_back({{-45, -25}, drum, "just inside the circle"});
  cases.push_back({{-45, -22}, plotcolour::kGround, "beyond the circle"});
  cases.push_back({{13, 33}, bay, "where the polygon's outlines overlap"});
  cases.push_back({{25, 33}, bay, "one outline"});
  cases.push_back({{13, 45}, bay, "the other"});
  cases.push_back({{25, 45}, plotcolour::kGround, "the polygon's notch"});
  ExpectColours(scene, StraightRun({0, 0}, {-60, 0}, 4).Table(), cases);
}

// A ground that the robot starts on, however large, and a slab far larger than the run beside it
// are drawn but do not widen the view; a small footprint far off does.
TEST(RunPlot, AHugeGroundDoesNotShrinkThePaths) {
  const TRunTable run = StraightRun({0, 0}, {-60, 0}, 4).Table();
  TPlotScene bare;
  bare.bodies = TestScene().bodies;
  const double scale = TRunPlotLayout(TRunPlotLayout::kDefaultSize, bare, run).PixelsPerUnit();

  TPlotScene huge = bare;
  const QColor beside{200, 160, 120};
  huge.footprints.push_back({TFootprintRectangle{{1000, 0}, 1e5, 1e5, 10}, plotcolour::kGround, ""});
  huge.footprints.push_back({TFootprintCircle{{-3000, 0}, 2935}, beside, "beside"});
  const QImage image = RunPlotImage(huge, run);
  const TRunPlotLayout layout(image.size(), huge, run);
  EXPECT_DOUBLE_EQ(layout.PixelsPerUnit(), scale);
  EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({-30, 30}).toPoint()), plotcolour::kGround));
  EXPECT_TRUE(Near(image.pixelColor(layout.TopView().topLeft().toPoint() + QPoint(2, 2)), beside));
  EXPECT_TRUE(Near(image.pixelColor(layout.ToPixel({-33.75, 0}).toPoint()), plotcolour::kChassis));

  TPlotScene far = bare;
  far.footprints.push_back({TFootprintCircle{{300, 0}, 5}, plotcolour::kPillar, ""});
  const TRunPlotLayout farLayout(TRunPlotLayout::kDefaultSize, far, run);
  EXPECT_LT(farLayout.PixelsPerUnit(), scale / 3);
  EXPECT_TRUE(farLayout.TopView().contains(farLayout.ToPixel({305, 0})));
}

// The charts' value ranges come from the run: a constant speed sits in the middle of its chart;
// a heading that runs from 170 through 180 to -170 (wrapped) is unwrapped into one straight rise,
// so at half time it is in the middle too, where a wrapped one would be at the edge.
TEST(RunPlot, ChartsShowSpeedPerSimulatedSecondAndTheUnwrappedHeading) {
  const TPlotScene scene = TestScene();
  const TRunTable run = StraightRun({0, 0}, {-60, 0}, 4, 170, 190).Table();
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
  TTestRun test;
  test.AddRobot("");
  test.AddBody("ball");
  for (int i = 0; i < 20000; ++i) {
    std::vector<double> row{i / 60.0};
    RobotCells(row, {i % 2 ? -10.0 : -30.0, 0}, 0, i % 2 ? 10 : 0);
    BodyCells(row, {40, 0});
    test.rows.push_back(row);
  }
  const TRunTable run = test.Table();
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
  auto run = [](std::vector<std::array<double, 3>> rows) {
    TTestRun test;
    test.AddRobot("");
    test.AddBody("ball");
    for (const auto& [t, x, z] : rows) {
      std::vector<double> row{t};
      row.insert(row.end(), {x, x, z, x, x, x, x, z, x, x, z});
      BodyCells(row, {x, z});
      test.rows.push_back(row);
    }
    return test.Table();
  };
  const struct {
    const char* what;
    TRunTable run;
    TPlanePoint end;
  } cases[] = {
      {"a span near the largest double", run({{0, -kHuge, kHuge}, {kHuge, kHuge, -kHuge}}), {kHuge, -kHuge}},
      {"a span of zero far out", run({{1e300, 1e300, 1e300}, {1e300, 1e300, 1e300}}), {1e300, 1e300}},
      {"a step far out", run({{0, 1e300, -1e300}, {1, 1e300 + 1e285, -1e300}}), {1e300 + 1e285, -1e300}},
      {"a single row", run({{0, 3, 4}}), {3, 4}},
  };
  const TPlotScene scene = TestScene();
  for (const auto& c : cases) {
    const QImage image = RunPlotImage(scene, c.run);
    const TRunPlotLayout layout(image.size(), scene, c.run);
    const QPoint end = layout.ToPixel(c.end).toPoint();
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
  const TRunTable run_ = StraightRun({0, 0}, {-30, 10}, 2).Table();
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
