// The sensors of robot files: what the reader refuses and how it names the sensor, the values at
// their bounds, each type read back with its defaults, and the check of a sensor placed off the
// robot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SensorFile.h"
#include "base/Errors.h"
#include "testing/TempDir.h"
#include "tools/MeshWriters.h"
#include "world/RobotDescription.h"

namespace {

// These tests paste a list of sensors into the JSON text of one small robot file and hand it to
// the reader. They then check either the text of the exception it throws or the sensor
// descriptions it returns. The SensorFile fixture supplies the folder with the hull and two ways
// to read: Read lets an exception through, and Error turns it into a string, empty on success. The
// last test needs no file: it fills a description in code and puts it through CheckSensorPlacement
// with a box of known size.
const std::string kSource = "robots/x.json";

// A robot file around the sensor list and the extra fields of Robot.
std::string RobotWithSensors(const std::string& sensors, const std::string& extra = "") {
  return "{\"Robot\": {\"Mass\": 15, \"WheelsRadius\": 5, \"WheelsWidth\": 2, \"WheelsPosition\": 3, "
         "\"WheelsDistance\": 25, \"Hull\": {\"File\": \"hull.3ds\"}" +
         extra + ", \"Sensors\": [" + sensors + "]}}";
}

// Robot files read from a folder holding their hull (reading only needs it to exist).
class SensorFile : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each TEST_F, so the hull is written again before each test
  // and no test depends on what another left behind.
  SensorFile() { FDir.Write("hull.3ds", Bytes("a hull")); }

  // The text goes in directly: kSource is just the name that messages start with, and no file is
  // written under it. The fixture's folder is passed separately, so that the hull's relative name
  // resolves to the one written above.
  TRobotDescription Read(const std::string& text) { return ReadRobotDescription(text, kSource, FDir.PathOf("")); }
  // An empty result means the text was read without complaint. A bad case that is wrongly accepted
  // therefore fails the message checks instead of passing unnoticed. Only vorlix::Exception is
  // caught; an exception of another kind leaves the test body, and googletest reports it as a
  // failure.
  std::string Error(const std::string& text) {
    try {
      Read(text);
      return "";
    } catch (const vorlix::Exception& e) {
      return e.what();
    }
  }

  // Has to outlive each Read of a test, since the hull is looked for in this folder every time.
  TTempDir FDir;
};

// One refused robot file and the message expected for it. The place is checked strictly, as the
// whole stretch between the file name and the next ": ", while the problem may stand anywhere in
// the message. The name serves only to tell the cases apart in failure output.
struct TBadSensors {
  const char* name;
  std::string text;     // the robot file
  std::string where;    // the place the message names after the file
  std::string problem;  // a part of the message
};

// For faults inside the sensor list. Cases whose fault lies outside it, such as a bad
// ControllerPeriod or Sensors that isn't a list, fill TBadSensors directly with a text of their
// own.
TBadSensors Bad(const char* name, const std::string& sensors, const std::string& where, const std::string& problem) {
  return {name, RobotWithSensors(sensors), where, problem};
}

// Each text holds one fault among otherwise valid fields, so the message can only be about that
// fault. Keep it so when adding a case: with two faults the result would depend on the order in
// which the reader checks.
TEST_F(SensorFile, EveryBadSensorIsAnErrorNamingTheFileTheSensorAndTheField) {
  // Ends in a comma, to be put before another sensor. Each valid sensor in front moves the bad one
  // up by one, so imu + bumper puts it at Sensors[2] and shows that the index is really counted.
  const std::string imu = R"({"Name": "imu", "Type": "Imu"}, )";
  // A bumper's Size has no default, so it must be given here; without it this sensor would be
  // refused before the one under test.
  const std::string bumper = R"({"Name": "bumper", "Type": "Bumper", "Size": [4, 8, 22]}, )";
  // The place shows the sensor's name in brackets once a usable name is known, as in Sensors[0]
  // (s). With a missing or refused name, a sensor that isn't an object, or a field given twice, it
  // shows the index alone. Bounds differ in kind: a Lidar may span 360 degrees but not 361, while
  // a Camera must stay below 180, so 180 itself is refused. Noise of 1e39 is finite as a double
  // but above a float's largest value, about 3.4e38, and is expected to be refused as not finite.
  const std::vector<TBadSensors> cases = {
      // The example's own: the third sensor, named, with the values it compared.
      Bad("max below min", imu + bumper + R"({"Name": "front", "Type": "Range", "MinRange": 1, "MaxRange": 0.5})",
          "Robot.Sensors[2] (front).MaxRange", "must be above MinRange (found 0.5 <= 1)"),
      Bad("max equal to min", R"({"Name": "s", "Type": "Lidar", "MinRange": 5, "MaxRange": 5})",
          "Robot.Sensors[0] (s).MaxRange", "must be above MinRange (found 5 <= 5)"),
      Bad("min above the max left out", R"({"Name": "s", "Type": "Range", "MinRange": 200})",
          "Robot.Sensors[0] (s).MinRange", "must be below MaxRange, 100 when left out (found 200)"),
      Bad("negative min", R"({"Name": "s", "Type": "Range", "MinRange": -1})", "Robot.Sensors[0] (s).MinRange",
          "must be 0 or more (found -1)"),
      Bad("max beyond the world", R"({"Name": "s", "Type": "Range", "MaxRange": 1e6})", "Robot.Sensors[0] (s).MaxRange",
          "must be at most 100000 (found 1e+06)"),

      Bad("unknown type", R"({"Name": "s", "Type": "Sonar"})", "Robot.Sensors[0] (s).Type",
          "unknown sensor type \"Sonar\" (expected Range, Lidar, Bumper, Imu, Encoders or Camera)"),
      Bad("type in lower case", R"({"Name": "s", "Type": "range"})", "Robot.Sensors[0] (s).Type",
          "unknown sensor type \"range\""),
      Bad("no type", R"({"Name": "s"})", "Robot.Sensors[0] (s)", "no \"Type\""),
      Bad("no name", R"({"Type": "Imu"})", "Robot.Sensors[0]", "no \"Name\""),
      Bad("unknown field", imu + R"({"Name": "s", "Type": "Range", "Colour": 1})", "Robot.Sensors[1] (s)",
          "unknown field \"Colour\""),
      Bad("a lidar's field on a range", R"({"Name": "s", "Type": "Range", "Beams": 10})", "Robot.Sensors[0] (s)",
          "unknown field \"Beams\" (for Lidar, not Range)"),
      Bad("a beam's field on an imu", R"({"Name": "s", "Type": "Imu", "Direction": [1, 0, 0]})", "Robot.Sensors[0] (s)",
          "unknown field \"Direction\" (for Range, Lidar and Camera, not Imu)"),
      Bad("an encoder's field on a lidar", R"({"Name": "s", "Type": "Lidar", "TicksPerRevolution": 10})",
          "Robot.Sensors[0] (s)", "unknown field \"TicksPerRevolution\" (for Encoders, not Lidar)"),
      Bad("noise on a bumper", R"({"Name": "s", "Type": "Bumper", "Size": [1, 1, 1], "Noise": {"StdDev": 1}})",
          "Robot.Sensors[0] (s)", "unknown field \"Noise\" (a Bumper reads 0 or 1, without noise)"),

      Bad("no beams", R"({"Name": "s", "Type": "Lidar", "Beams": 0})", "Robot.Sensors[0] (s).Beams",
          "must be a whole number from 1 to 3600 (found 0)"),
      Bad("beams beyond the bound", R"({"Name": "s", "Type": "Lidar", "Beams": 3601})", "Robot.Sensors[0] (s).Beams",
          "must be a whole number from 1 to 3600 (found 3601)"),
      Bad("half a beam", R"({"Name": "s", "Type": "Lidar", "Beams": 2.5})", "Robot.Sensors[0] (s).Beams",
          "must be a whole number from 1 to 3600 (found 2.5)"),
      Bad("beams as text", R"({"Name": "s", "Type": "Lidar", "Beams": "360"})", "Robot.Sensors[0] (s).Beams",
          "expected a number, found a text"),
      Bad("no field of view", R"({"Name": "s", "Type": "Lidar", "FieldOfView": 0})", "Robot.Sensors[0] (s).FieldOfView",
          "must be > 0"),
      Bad("more than a turn", R"({"Name": "s", "Type": "Lidar", "FieldOfView": 361})",
          "Robot.Sensors[0] (s).FieldOfView", "must be at most 360 degrees (found 361)"),

      Bad("period 0", R"({"Name": "s", "Type": "Imu", "Period": 0})", "Robot.Sensors[0] (s).Period", "must be > 0"),
      Bad("negative period", R"({"Name": "s", "Type": "Imu", "Period": -1})", "Robot.Sensors[0] (s).Period",
          "must be > 0"),
      Bad("period below a step", R"({"Name": "s", "Type": "Range", "Period": 0.005})", "Robot.Sensors[0] (s).Period",
          "must lie in 0.01..3600 s (found 0.005): at least one physics step, 0.01 s"),
      // As a float it would round onto the bound and pass.
      Bad("period a hair below a step", R"({"Name": "s", "Type": "Range", "Period": 0.0099999999})",
          "Robot.Sensors[0] (s).Period", "must lie in 0.01..3600 s"),
      Bad("period beyond the bound", R"({"Name": "s", "Type": "Encoders", "Period": 1e4})",
          "Robot.Sensors[0] (s).Period", "must lie in 0.01..3600 s (found 10000)"),

      Bad("negative noise", R"({"Name": "s", "Type": "Range", "Noise": {"StdDev": -0.5}})",
          "Robot.Sensors[0] (s).Noise.StdDev", "must be 0 or more (found -0.5)"),
      Bad("negative bias", R"({"Name": "s", "Type": "Imu", "Noise": {"BiasStdDev": -1}})",
          "Robot.Sensors[0] (s).Noise.BiasStdDev", "must be 0 or more (found -1)"),
      Bad("negative resolution", R"({"Name": "s", "Type": "Encoders", "Noise": {"Resolution": -0.01}})",
          "Robot.Sensors[0] (s).Noise.Resolution", "must be 0 or more (found -0.01)"),
      Bad("infinite noise", R"({"Name": "s", "Type": "Range", "Noise": {"StdDev": 1e39}})",
          "Robot.Sensors[0] (s).Noise.StdDev", "not a finite number"),
      Bad("unknown noise field", R"({"Name": "s", "Type": "Range", "Noise": {"Mean": 1}})",
          "Robot.Sensors[0] (s).Noise", "unknown field \"Mean\""),

      Bad("zero direction", R"({"Name": "s", "Type": "Range", "Direction": [0, 0, 0]})",
          "Robot.Sensors[0] (s).Direction", "a direction cannot be of zero length"),
      Bad("direction of two numbers", R"({"Name": "s", "Type": "Lidar", "Direction": [1, 0]})",
          "Robot.Sensors[0] (s).Direction", "expected a list of three numbers [x, y, z]"),
      Bad("position beyond the world", R"({"Name": "s", "Type": "Imu", "Position": [0, -2e5, 0]})",
          "Robot.Sensors[0] (s).Position[1]", "must lie in -100000..100000 (found -200000)"),
      Bad("bumper without a size", R"({"Name": "s", "Type": "Bumper"})", "Robot.Sensors[0] (s)", "no \"Size\""),
      Bad("flat bumper", R"({"Name": "s", "Type": "Bumper", "Size": [4, 0, 22]})", "Robot.Sensors[0] (s).Size[1]",
          "must be > 0"),
      Bad("bumper beyond the world", R"({"Name": "s", "Type": "Bumper", "Size": [4, 8, 1e6]})",
          "Robot.Sensors[0] (s).Size[2]", "must be at most 100000 (found 1e+06)"),
      Bad("no ticks", R"({"Name": "s", "Type": "Encoders", "TicksPerRevolution": 0})",
          "Robot.Sensors[0] (s).TicksPerRevolution", "must be > 0"),
      Bad("ticks beyond the bound", R"({"Name": "s", "Type": "Encoders", "TicksPerRevolution": 2e6})",
          "Robot.Sensors[0] (s).TicksPerRevolution", "must be at most 1e+06 (found 2e+06)"),
      Bad("camera without pixels", R"({"Name": "s", "Type": "Camera", "Width": 0})", "Robot.Sensors[0] (s).Width",
          "must be a whole number from 1 to 4096 (found 0)"),
      Bad("camera too high", R"({"Name": "s", "Type": "Camera", "Height": 4097})", "Robot.Sensors[0] (s).Height",
          "must be a whole number from 1 to 4096 (found 4097)"),
      Bad("half a pixel", R"({"Name": "s", "Type": "Camera", "Width": 160.5})", "Robot.Sensors[0] (s).Width",
          "must be a whole number"),
      Bad("camera's half turn", R"({"Name": "s", "Type": "Camera", "FieldOfView": 180})",
          "Robot.Sensors[0] (s).FieldOfView", "must be below 180 degrees for a Camera (found 180)"),
      Bad("camera's near at 0", R"({"Name": "s", "Type": "Camera", "Near": 0})", "Robot.Sensors[0] (s).Near",
          "must be > 0"),
      Bad("camera's far below near", R"({"Name": "s", "Type": "Camera", "Near": 5, "Far": 5})",
          "Robot.Sensors[0] (s).Far", "must be above Near (found 5 <= 5)"),
      Bad("camera's near beyond the far left out", R"({"Name": "s", "Type": "Camera", "Near": 2000})",
          "Robot.Sensors[0] (s).Near", "must be below Far, 1000 when left out (found 2000)"),
      Bad("camera's far beyond the world", R"({"Name": "s", "Type": "Camera", "Far": 2e5})", "Robot.Sensors[0] (s).Far",
          "must be at most 100000"),
      Bad("depth as a number", R"({"Name": "s", "Type": "Camera", "Depth": 1})", "Robot.Sensors[0] (s).Depth",
          "expected true or false"),
      Bad("a camera's field on a lidar", R"({"Name": "s", "Type": "Lidar", "Width": 10})", "Robot.Sensors[0] (s)",
          "unknown field \"Width\" (for Camera, not Lidar)"),
      Bad("a range's field on a camera", R"({"Name": "s", "Type": "Camera", "MaxRange": 10})", "Robot.Sensors[0] (s)",
          "unknown field \"MaxRange\" (for Range and Lidar, not Camera)"),
      Bad("sees own robot as text", R"({"Name": "s", "Type": "Range", "SeesOwnRobot": "yes"})",
          "Robot.Sensors[0] (s).SeesOwnRobot", "expected true or false, found a text"),
      Bad("field given twice", R"({"Name": "s", "Type": "Range", "Period": 0.1, "Period": 0.2})", "Robot.Sensors[0]",
          "\"Period\" is given twice (again on line 1)"),

      Bad("duplicate names", R"({"Name": "front", "Type": "Range"}, {"Name": "front", "Type": "Imu"})",
          "Robot.Sensors[1] (front).Name", "a second sensor is named \"front\" (the first is Sensors[0])"),
      Bad("name starting with a digit", R"({"Name": "2front", "Type": "Range"})", "Robot.Sensors[0].Name",
          "\"2front\" is not a sensor name (letters, digits and _, starting with a letter or _, at most 64 "
          "characters)"),
      Bad("name with a dash", R"({"Name": "front-left", "Type": "Range"})", "Robot.Sensors[0].Name",
          "\"front-left\" is not a sensor name"),
      Bad("name with a space", R"({"Name": "front left", "Type": "Range"})", "Robot.Sensors[0].Name",
          "is not a sensor name"),
      Bad("name beyond ASCII", R"({"Name": "v\u00e9lo", "Type": "Range"})", "Robot.Sensors[0].Name",
          "is not a sensor name"),
      Bad("name of 65 characters", R"({"Name": ")" + std::string(65, 'a') + R"(", "Type": "Range"})",
          "Robot.Sensors[0].Name", "is not a sensor name"),
      Bad("empty name", R"({"Name": "", "Type": "Range"})", "Robot.Sensors[0].Name",
          "expected a non-empty text, found a text"),
      Bad("name as a number", R"({"Name": 3, "Type": "Range"})", "Robot.Sensors[0].Name",
          "expected a non-empty text, found a number"),

      Bad("sensor as a number", "3", "Robot.Sensors[0]", "expected an object, found a number"),
      {"sensors as an object", R"({"Robot": {"Mass": 15, "Hull": {"File": "hull.3ds"}, "Sensors": {}}})",
       "Robot.Sensors", "expected a list of sensors, found an object"},
      {"controller period 0", RobotWithSensors("", ", \"ControllerPeriod\": 0"), "Robot.ControllerPeriod",
       "must be > 0"},
      {"controller period below a step", RobotWithSensors("", ", \"ControllerPeriod\": 0.001"),
       "Robot.ControllerPeriod", "must lie in 0.01..3600 s (found 0.001): at least one physics step, 0.01 s"},
      {"controller period beyond the bound", RobotWithSensors("", ", \"ControllerPeriod\": 4000"),
       "Robot.ControllerPeriod", "must lie in 0.01..3600 s (found 4000)"},
  };
  // The checks are EXPECT, not ASSERT, so one failing case doesn't hide those after it.
  for (const TBadSensors& bad : cases) {
    const std::string message = Error(bad.text);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the prefix. The closing ": " makes the place complete: "Robot.Sensors[0]: " doesn't
    // match a message about "Robot.Sensors[0] (s): ", so a name or field too many is noticed as
    // well.
    EXPECT_EQ(message.rfind(kSource + ": " + bad.where + ": ", 0), 0u) << bad.name << ": " << message;
    // Only a part is looked for, so a case may leave out the rest of a long message, such as the
    // list of known types.
    EXPECT_NE(message.find(bad.problem), std::string::npos) << bad.name << ": " << message;
  }
}

TEST_F(SensorFile, AListOfMoreThan256SensorsIsRefused) {
  // Names run s0, s1, s2 and so on. They must differ, or the list would be refused for a duplicate
  // name before its length could matter.
  const auto sensors = [](int count) {
    std::string list;
    for (int i = 0; i < count; ++i)
      list += (i ? ", " : "") + std::string(R"({"Name": "s)") + std::to_string(i) + R"(", "Type": "Imu"})";
    return list;
  };
  // 256 is the last count allowed and 257 the first refused, so the two checks together pin the
  // limit.
  EXPECT_EQ(Read(RobotWithSensors(sensors(256))).sensors.size(), 256u);
  // Compared whole: the place is the list itself, with no index, since no single sensor is at
  // fault.
  EXPECT_EQ(Error(RobotWithSensors(sensors(257))), kSource + ": Robot.Sensors: more than 256 sensors (found 257)");
}

// The bounds are the last values allowed.
TEST_F(SensorFile, ValuesAtTheirBoundsAreRead) {
  // Round brackets matter here: they give that many underscores, whereas braces would be taken as
  // a list of characters. It also shows that a name may start with an underscore and consist of
  // nothing else. The refused name of 65 characters is the other side of this bound.
  const std::string longest(kLongestSensorName, '_');
  // Both ends of a range are spread over the sensors: Period is 0.01 on the first and 3600 on the
  // second, Beams 3600 and 1. The second's MinRange of 99999 is just below its MaxRange of 1e5, as
  // the two may not be equal.
  const TRobotDescription robot = Read(RobotWithSensors(
      R"({"Name": ")" + longest +
          R"(", "Type": "Lidar", "Position": [-1e5, 1e5, 0], "Period": 0.01, "Beams": 3600, "FieldOfView": 360,
          "MinRange": 0, "MaxRange": 1e5, "Noise": {"StdDev": 0, "BiasStdDev": 0, "Resolution": 0}},
       {"Name": "slow", "Type": "Lidar", "Period": 3600, "Beams": 1, "MinRange": 99999, "MaxRange": 1e5},
       {"Name": "e", "Type": "Encoders", "TicksPerRevolution": 1e6},
       {"Name": "b", "Type": "Bumper", "Size": [1e5, 1e5, 1e-3]})",
      ", \"ControllerPeriod\": 0.01"));
  // ASSERT, because the lines below index the list and would read past its end if it were shorter.
  ASSERT_EQ(robot.sensors.size(), 4u);
  EXPECT_EQ(robot.sensors[0].name, longest);
  EXPECT_EQ(robot.sensors[0].beams, 3600);
  EXPECT_EQ(robot.sensors[0].fieldOfView, 360);
  EXPECT_EQ(robot.sensors[0].maxRange, 1e5);
  EXPECT_EQ(robot.sensors[1].period, 3600);
  EXPECT_EQ(robot.sensors[1].minRange, 99999);
  EXPECT_EQ(robot.sensors[2].ticksPerRevolution, 1e6);
  // An exact comparison with a double. Had the value passed through a float it would be about
  // 0.0099999998, which is below the bound of one step and unequal to 0.01.
  EXPECT_EQ(robot.controllerPeriod, 0.01);
  // The upper bound needs a second reading, as a robot has one ControllerPeriod.
  EXPECT_EQ(Read(RobotWithSensors("", ", \"ControllerPeriod\": 3600")).controllerPeriod, 3600);
}

// The expected sensors are written out by hand and compared whole. A field not set below is
// expected to keep the value a fresh TSensorDescription has, so a reader that fills in a field
// that doesn't belong to the type fails too, as far as == compares it.
TEST_F(SensorFile, EveryTypeIsReadBackWithItsDefaults) {
  const TRobotDescription robot = Read(RobotWithSensors(
      R"({"Name": "range", "Type": "Range"},
         {"Name": "lidar", "Type": "Lidar"},
         {"Name": "bumper", "Type": "Bumper", "Size": [4, 8, 22]},
         {"Name": "imu", "Type": "Imu"},
         {"Name": "ticks", "Type": "Encoders"})"));
  // Spells out the defaults rather than relying on the struct's initial values, so that a change
  // to those shows up here.
  TSensorDescription range;
  range.name = "range";
  range.type = TSensorType::kRange;
  range.position = {0, 0, 0};
  range.direction = {-1, 0, 0};
  range.period = 0.01;
  range.minRange = 0;
  range.maxRange = 100;
  range.seesOwnRobot = false;
  // Copied from range because the two share the beam's defaults: direction, distances and
  // SeesOwnRobot. The period differs, 0.1 s against 0.01 s, and must be set again after the copy.
  TSensorDescription lidar = range;
  lidar.name = "lidar";
  lidar.type = TSensorType::kLidar;
  lidar.period = 0.1;
  lidar.beams = 1;
  lidar.fieldOfView = 180;
  // Starts afresh instead of from range, since a bumper has no beam fields. Size is the one value
  // here that comes from the file.
  TSensorDescription bumper;
  bumper.name = "bumper";
  bumper.type = TSensorType::kBumper;
  bumper.period = 0.01;
  bumper.size = {4, 8, 22};
  TSensorDescription imu;
  imu.name = "imu";
  imu.type = TSensorType::kImu;
  imu.period = 0.01;
  TSensorDescription ticks;
  ticks.name = "ticks";
  ticks.type = TSensorType::kEncoders;
  ticks.period = 0.01;
  ticks.ticksPerRevolution = 1024;
  // The order counts as well: sensors must come back in the order of the file, as the index in
  // messages refers to it.
  EXPECT_EQ(robot.sensors, (std::vector<TSensorDescription>{range, lidar, bumper, imu, ticks}));
  // A file can't give 0 itself, which is refused as "must be > 0", so 0 is free to mean that the
  // field was left out.
  EXPECT_EQ(robot.controllerPeriod, 0) << "left out: the controller's own period";
  // A list with nothing in it is accepted, not treated as an error.
  EXPECT_TRUE(Read(RobotWithSensors("")).sensors.empty());
}

// The values differ from the defaults, so a field that is read but not stored would be noticed.
TEST_F(SensorFile, EveryFieldGivenIsReadAsGiven) {
  const TRobotDescription robot = Read(RobotWithSensors(
      R"({"Name": "front", "Type": "Range", "Position": [-14, 7, 0], "Direction": [-3, 0, 4],
          "Period": 0.02, "MinRange": 0.5, "MaxRange": 200, "SeesOwnRobot": true,
          "Noise": {"StdDev": 0.5, "BiasStdDev": 0.1, "Resolution": 0.01}},
         {"Name": "scan", "Type": "Lidar", "Position": [-5, 12, 0], "Direction": [0, 0, 1e-30],
          "Period": 0.15, "Beams": 360, "FieldOfView": 270, "MinRange": 1, "MaxRange": 300},
         {"Name": "ticks", "Type": "Encoders", "TicksPerRevolution": 4096, "Noise": {"StdDev": 1}})",
      ", \"ControllerPeriod\": 0.05"));
  ASSERT_EQ(robot.sensors.size(), 3u);
  const TSensorDescription& front = robot.sensors[0];
  EXPECT_EQ(front.position, glm::vec3(-14, 7, 0));
  // (-3, 0, 4) has length 5, so it becomes (-0.6, 0, 0.8). The division may round, hence FLOAT_EQ,
  // which allows a few units in the last place.
  EXPECT_FLOAT_EQ(front.direction.x, -0.6f) << "normalised";
  EXPECT_FLOAT_EQ(front.direction.z, 0.8f);
  // Kept as the file's doubles: 0.02 is two steps exactly, as SampleDue needs.
  EXPECT_EQ(front.period, 0.02);
  // The members are in the order StdDev, BiasStdDev, Resolution; the three values differ, so a
  // swap would fail.
  EXPECT_EQ(front.noise, (TSensorNoise{0.5, 0.1, 0.01}));
  EXPECT_EQ(front.minRange, 0.5);
  EXPECT_EQ(front.maxRange, 200);
  EXPECT_TRUE(front.seesOwnRobot);
  const TSensorDescription& scan = robot.sensors[1];
  // The square of 1e-30 is 1e-60, which as a float underflows to 0. A length worked out in floats
  // would make this a zero direction and refuse it, so the reader must measure it in a way that
  // survives such small numbers.
  EXPECT_EQ(scan.direction, glm::vec3(0, 0, 1)) << "a tiny direction is still a direction";
  EXPECT_EQ(scan.period, 0.15);
  EXPECT_EQ(scan.beams, 360);
  EXPECT_EQ(scan.fieldOfView, 270);
  EXPECT_EQ(robot.sensors[2].ticksPerRevolution, 4096);
  // Giving one noise field is enough; the others may be left out.
  EXPECT_EQ(robot.sensors[2].noise.stdDev, 1);
  EXPECT_EQ(robot.controllerPeriod, 0.05);
}

TEST_F(SensorFile, ACameraIsReadWithItsDefaultsAndAsGiven) {
  // The first camera gives nothing beyond name and type. The second sits at or near the bounds:
  // Width 4096 and Height 1 are the largest and smallest allowed, FieldOfView 179.5 is under the
  // excluded 180, and Far is the last distance accepted.
  const TRobotDescription robot = Read(RobotWithSensors(
      R"({"Name": "eye", "Type": "Camera"},
         {"Name": "cam", "Type": "Camera", "Position": [-16, 7, 0], "Direction": [0, 0, 2], "Width": 4096,
          "Height": 1, "FieldOfView": 179.5, "Near": 0.01, "Far": 1e5, "Depth": true, "Period": 0.05,
          "Noise": {"StdDev": 3, "BiasStdDev": 1}})"));
  ASSERT_EQ(robot.sensors.size(), 2u);
  const TSensorDescription& eye = robot.sensors[0];
  EXPECT_EQ(eye.type, TSensorType::kCamera);
  EXPECT_EQ(eye.width, 160);
  EXPECT_EQ(eye.height, 120);
  EXPECT_EQ(eye.fieldOfView, 60) << "a camera's default, not a lidar's 180";
  EXPECT_EQ(eye.nearDistance, 1);
  EXPECT_EQ(eye.farDistance, 1000);
  EXPECT_EQ(eye.period, 0.1);
  EXPECT_EQ(eye.direction, glm::vec3(-1, 0, 0));
  EXPECT_FALSE(eye.depth);
  const TSensorDescription& cam = robot.sensors[1];
  // (0, 0, 2) is brought to length 1, as for the beams of a Range or Lidar.
  EXPECT_EQ(cam.direction, glm::vec3(0, 0, 1));
  EXPECT_EQ(cam.width, 4096);
  EXPECT_EQ(cam.height, 1);
  EXPECT_EQ(cam.fieldOfView, 179.5);
  EXPECT_EQ(cam.nearDistance, 0.01);
  EXPECT_EQ(cam.farDistance, 1e5);
  EXPECT_TRUE(cam.depth);
  EXPECT_EQ(cam.period, 0.05);
  // The Resolution left out of the file is expected as 0.
  EXPECT_EQ(cam.noise, (TSensorNoise{3, 1, 0}));
}

// A box of the stock robot's size in its frame: 30 long, 12 high, 28 wide.
TEST(SensorPlacement, APositionFartherFromTheBoxThanItsLargestExtentIsRefused) {
  // The extents are 15 - (-15) = 30, 12 and 28. The largest, 30, is the distance allowed on every
  // side, also above the box, where it is only 12 high.
  const float boxMin[3] = {-15, 0, -14}, boxMax[3] = {15, 12, 14};
  TRobotDescription robot;
  // Set by hand, as no reader fills it here; the refusal below is expected to start with it.
  robot.sourceName = kSource;
  // Runs the check with one sensor at the given position and returns the message, or an empty
  // string if the placement is accepted. The robot is shared between calls, but its sensor list is
  // replaced each time, so no call sees the sensor of an earlier one.
  const auto at = [&](glm::vec3 position) {
    TSensorDescription sensor;
    sensor.name = "s";
    sensor.position = position;
    // The sensor under test comes second, behind one that is expected to pass. The message must
    // then say Sensors[1], which shows that the check goes on past the first and names the right
    // one.
    robot.sensors = {TSensorDescription{}, sensor};
    robot.sensors[0].name = "inside";
    try {
      CheckSensorPlacement(robot, boxMin, boxMax);
      // Spelled out as std::string because the lambda's return type is deduced, and both returns
      // must agree on it.
      return std::string();
    } catch (const vorlix::Exception& e) {
      return std::string(e.what());
    }
  };
  // Within the box on all three axes, so its distance is 0.
  EXPECT_EQ(at({-14, 7, 0}), "");
  // The distance is -15 - (-45) = 30, equal to the limit, which is therefore still allowed.
  EXPECT_EQ(at({-45, 7, 0}), "") << "30 off: as far as the box is long";
  // Measured from the top of the box, 40 - 12 = 28, and not from its centre or from the ground; 40
  // itself would be over the limit.
  EXPECT_EQ(at({0, 40, 0}), "") << "28 above";
  // One unit farther than the accepted -45: -15 - (-46) = 31. Only x counts, because y = 7 and z =
  // 0 lie within the box.
  EXPECT_EQ(at({-46, 7, 0}).rfind(kSource + ": Robot.Sensors[1] (s).Position: lies 31 from the robot's box", 0), 0u);
  // 20 and 25 off along two axes, 32 away: each axis alone is within the extent.
  EXPECT_NE(at({35, 6, 39}).find("lies 32.0156 from the robot's box, farther than its largest extent 30"),
            std::string::npos);
}

}  // namespace
