#pragma once
// The sensors of a robot file, read and checked as the rest of the file is: every message begins
// with the robot file and the place, naming the sensor ("robots/x.json: Robot.Sensors[2]
// (front).MaxRange: ..."). RobotFile.cpp reads "Sensors" and "ControllerPeriod" through these.
#include <string>
#include <vector>

#include "SceneSettingValue.h"
#include "world/RobotDescription.h"
#include "world/SensorDescription.h"

// Longer sensor lists are refused: each sensor is sampled in the robot's every due step, and a
// lidar may cast kMostLidarBeams rays.
inline constexpr size_t kMostSensors = 256;
// Encoders count at most this many ticks per wheel turn (an optical encoder's 1024 to 10000,
// quadrature counted, with room above).
inline constexpr double kMostTicksPerRevolution = 1e6;
// A camera's picture is at most this many pixels wide and high (so at most 16 M pixels, 48 MiB of
// colour a sample).
inline constexpr int kMostCameraPixels = 4096;
// The longest sensor name: it names the sensor's CSV columns and Python fields.
inline constexpr size_t kLongestSensorName = 64;

// Reads the value of "Sensors" (a list of at most kMostSensors sensor objects); where is the place
// of the list ("SOURCE: Robot.Sensors"). Throws vorlix::EParseError "WHERE[i] (NAME).FIELD: ...".
std::vector<TSensorDescription> ReadSensors(const TSceneJson& list, const std::string& where);

// A period of simulated time between samples or controller calls, in seconds: above 0, at least
// kSensorStep and at most kMostSensorPeriod. Read as a double, so that 0.02 is two steps exactly
// (as a float it would be 1.99999996 steps, and SampleDue would drift off the 2-step grid).
double ReadSamplePeriod(const TSceneJson& value, const std::string& where);

// For the robot's builder, once the robot's box is known (robot frame, the frame of the sensors'
// positions): throws vorlix::EParseError "SOURCE: Robot.Sensors[i] (NAME).Position: ..." when a
// sensor's position lies farther from the box than the box's largest extent, a sensor that is not
// on the robot at all (a mistyped sign or unit).
void CheckSensorPlacement(const TRobotDescription& robot, const float boxMin[3], const float boxMax[3]);
