#pragma once
// The bench's robot and world as a MuJoCo model (MJCF text), made from our own description of them:
// the stock robot's characteristics, the masses and inertias our robot gives its bodies, the points
// of its hull mesh, and the stored scene's ground, pillar and ball.
//
// Set up so that MuJoCo gives the bench's statics and driving: elliptic friction cones (a friction
// circle, as a tyre of the bench has), compliant caster contacts (time constant 0.08 s) so that the
// tyres carry the load that rigid wheels carry, wheels as 256-sided meshes (a 32-sided wheel bumps
// by 0.024 as it rolls, far more than its contact's penetration), each motor as a friction-loss
// constraint on "wheel hinge minus a reference hinge turning at the command" bounded by the motor
// torque (MuJoCo's velocity actuator cannot be that stiff at 0.01 s), and each brake as an
// equality holding the hinge at its angle.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "world/RobotDescription.h"

class TVorlixDrivenRobot;

struct TMujocoBenchModel {
  TRobotDescription robot;
  std::vector<glm::vec3> hullPoints;  // in the chassis frame, as the robot places the mesh
  float chassisMass = 0;
  glm::vec3 chassisInertia{0};  // principal moments about the chassis frame's axes
  float wheelMass = 0;
  glm::vec3 wheelInertia{0};  // about the wheel body's X, Y (the axle) and Z
  std::vector<glm::vec3> wheelCentres;
  float casterRadius = 0, casterMass = 0, casterInertia = 0;
  std::vector<glm::vec3> casterCentres;
  float groundTop = 0;
  glm::vec3 pillarCentre{0};
  float pillarRadius = 0, pillarHeight = 0;
  glm::vec3 ballCentre{0};
  float ballRadius = 0, ballMass = 0, ballInertia = 0;
  // MuJoCo's cheapest sensible set-up for this robot instead of the matched one: pyramidal cones,
  // one softness for every contact, cylinder wheels. Its statics and driving are MuJoCo's own (the
  // tyres carry less of the weight); it is a yardstick of cost only.
  bool cheapest = false;
};

// Reads the model off a freshly built bench (the robot at its build pose).
TMujocoBenchModel ReadBenchModel(TVorlixDrivenRobot& bench);

// Names in the model that the driver looks up.
inline constexpr const char* kMujocoChassis = "chassis";
inline constexpr const char* kMujocoWheel[2] = {"wheel0", "wheel1"};
inline constexpr const char* kMujocoHinge[2] = {"hinge0", "hinge1"};
inline constexpr const char* kMujocoReference[2] = {"reference0", "reference1"};
inline constexpr const char* kMujocoMotor[2] = {"motor0", "motor1"};
inline constexpr const char* kMujocoBrake[2] = {"brake0", "brake1"};

// The model's MJCF text.
std::string MujocoXml(const TMujocoBenchModel& model);
