#include "MujocoRobotModel.h"

#include "StockShapes.h"

#include <cmath>
#include <sstream>

#include "VorlixDrivenRobot.h"
#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "robot/KVXFreeFormRobot.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

namespace {

// The material pairs the robot sets up: a tyre on anything grips with mu 2; every other pair
// with the engine's default of 0.9.
constexpr double kTyreFriction = 2.0;
constexpr double kDefaultFriction = 0.9;
// The robot's caster seats: the most torque a caster's bearing spends against turning.
constexpr double kCasterBearingFriction = 0.3;
// With one softness for every contact MuJoCo makes the mu-2 tyres softer than the casters (it
// derives a contact's softness from its effective mass), and the casters carry most of the weight.
// Casters this much softer leave the tyres the load of rigid wheels (56.6 each, the front caster 34).
constexpr double kCasterContactTimeConstant = 0.08;
constexpr int kWheelSides = 256;
constexpr int kTyreProfilePoints = 9;  // across the rounded tread, edge to edge
// The reference hinges stand for the commanded spin: heavy enough that the motor's reaction
// (at most 1000 x 0.01 s) leaves their speed alone.
constexpr double kReferenceArmature = 1e7;
constexpr double kReferenceMass = 1e-3;

glm::vec3 Centre(const NewtonBody* body) {
  float m[16];
  NewtonBodyGetMatrix(body, m);
  return {m[12], m[13], m[14]};
}

struct TVec {
  glm::dvec3 v;
};
std::ostream& operator<<(std::ostream& out, TVec p) { return out << p.v.x << ' ' << p.v.y << ' ' << p.v.z; }

// A plain cylinder about the wheel body's Y axis (MuJoCo's cylinders stand on their Z axis).
std::string CylinderWheel(double radius, double width) {
  std::ostringstream x;
  x.precision(9);
  x << "        <geom type=\"cylinder\" size=\"" << radius << ' ' << width / 2 << "\" zaxis=\"0 1 0\"";
  return x.str();
}

// A chamfer cylinder about the Y axis, as the engine's wheel shape: a disc of radius R - W/2
// swept by a ball of radius W/2.
std::string WheelVertices(double radius, double width) {
  std::ostringstream out;
  out.precision(9);
  const double rim = width / 2;
  for (int side = 0; side < kWheelSides; ++side) {
    const double theta = 2 * M_PI * side / kWheelSides;
    for (int k = 0; k < kTyreProfilePoints; ++k) {
      const double phi = M_PI * (double(k) / (kTyreProfilePoints - 1) - 0.5);
      const double r = radius - rim + rim * std::cos(phi);
      out << r * std::cos(theta) << ' ' << rim * std::sin(phi) << ' ' << r * std::sin(theta) << ' ';
    }
  }
  return out.str();
}

}  // namespace

TMujocoBenchModel ReadBenchModel(TVorlixDrivenRobot& bench) {
  TMujocoBenchModel model;
  TTestWorld& world = bench.World();
  TKVXFreeFormRobot& robot = *world.Robot();
  model.robot = world.RobotDescription();
  model.hullPoints = dynamic_cast<TGLFreeForm&>(*robot.VisualObject()).MeshObjects()[0].Vertices();
  NewtonBodyGetMassMatrix(robot.ChassisBody(), &model.chassisMass, &model.chassisInertia.x, &model.chassisInertia.y,
                          &model.chassisInertia.z);
  NewtonBodyGetMassMatrix(robot.Wheels()[0].Body, &model.wheelMass, &model.wheelInertia.x, &model.wheelInertia.y,
                          &model.wheelInertia.z);
  for (const TRobotWheel& wheel : robot.Wheels()) model.wheelCentres.push_back(Centre(wheel.Body));
  float iy, iz, p0[3], p1[3];
  NewtonBodyGetMassMatrix(robot.Casters()[0]->Body(), &model.casterMass, &model.casterInertia, &iy, &iz);
  NewtonBodyGetAABB(robot.Casters()[0]->Body(), p0, p1);
  model.casterRadius = (p1[1] - p0[1]) / 2;
  for (const auto& caster : robot.Casters()) model.casterCentres.push_back(Centre(caster->Body()));

  const vorlix::bench::TStockShapes objects = vorlix::bench::StockShapes(bench.Model());
  NewtonBody* ball = world.MovingBodies().at(0).body;
  model.groundTop = objects.ground.AbsoluteMatrix()[3][1] + objects.ground.CubeHeight() / 2;
  model.pillarCentre = glm::vec3(objects.pillar.AbsoluteMatrix()[3]);
  model.pillarRadius = objects.pillar.TopRadius();
  model.pillarHeight = objects.pillar.Height();
  model.ballCentre = Centre(ball);
  model.ballRadius = objects.ball.Radius();
  NewtonBodyGetMassMatrix(ball, &model.ballMass, &model.ballInertia, &iy, &iz);
  return model;
}

std::string MujocoXml(const TMujocoBenchModel& m) {
  std::ostringstream x;
  x.precision(9);
  const TRobotDescription& r = m.robot;
  // Robot geoms (contype 2) touch the world and the ball (contype 1) but not each other, as the
  // links of one articulation do not collide in our engine.
  const char* robotGeom = R"( contype="2" conaffinity="1")";
  x << "<mujoco model=\"vorlix-bench\">\n"
    << "  <compiler angle=\"radian\" inertiafromgeom=\"false\"/>\n"
    << "  <option timestep=\"0.01\" gravity=\"0 " << -kGravity << " 0\" integrator=\"Euler\" solver=\"Newton\" cone=\""
    << (m.cheapest ? "pyramidal" : "elliptic") << "\"/>\n"
    << "  <size nconmax=\"100\" njmax=\"400\"/>\n"
    << "  <asset>\n    <mesh name=\"hull\" vertex=\"";
  for (const glm::vec3& p : m.hullPoints) x << TVec{p} << ' ';
  x << "\"/>\n    <mesh name=\"wheel\" vertex=\"" << WheelVertices(r.wheelsRadius, r.wheelsWidth)
    << "\"/>\n  </asset>\n";

  x << "  <worldbody>\n"
    << "    <geom name=\"ground\" type=\"plane\" size=\"0 0 1\" pos=\"0 " << m.groundTop
    << " 0\" zaxis=\"0 1 0\" friction=\"" << kDefaultFriction << " 0 0\"/>\n"
    << "    <geom name=\"pillar\" type=\"cylinder\" size=\"" << m.pillarRadius << ' ' << m.pillarHeight / 2
    << "\" pos=\"" << TVec{m.pillarCentre} << "\" zaxis=\"0 1 0\" friction=\"" << kDefaultFriction << " 0 0\"/>\n"
    << "    <body name=\"ball\" pos=\"" << TVec{m.ballCentre} << "\">\n      <freejoint/>\n"
    << "      <inertial pos=\"0 0 0\" mass=\"" << m.ballMass << "\" diaginertia=\"" << TVec{glm::dvec3(m.ballInertia)}
    << "\"/>\n"
    << "      <geom type=\"sphere\" size=\"" << m.ballRadius << "\" friction=\"" << kDefaultFriction << " 0 0\"/>\n"
    << "    </body>\n";

  x << "    <body name=\"" << kMujocoChassis << "\" pos=\"0 0 0\">\n      <freejoint/>\n"
    << "      <inertial pos=\"0 0 0\" mass=\"" << m.chassisMass << "\" diaginertia=\"" << TVec{m.chassisInertia}
    << "\"/>\n"
    << "      <geom type=\"mesh\" mesh=\"hull\"" << robotGeom << " friction=\"" << kDefaultFriction << " 0 0\"/>\n";
  // The wheel body's Y axis (its axle) along world +Z, as our robot turns its wheels.
  const char* wheelQuat = "0.70710678118654752 0.70710678118654752 0 0";
  for (int i = 0; i < 2; ++i) {
    const glm::dvec3 c = m.wheelCentres[size_t(i)];
    x << "      <body name=\"" << kMujocoWheel[i] << "\" pos=\"" << TVec{c} << "\" quat=\"" << wheelQuat << "\">\n"
      << "        <joint name=\"" << kMujocoHinge[i] << "\" type=\"hinge\" axis=\"0 1 0\"/>\n"
      << "        <inertial pos=\"0 0 0\" mass=\"" << m.wheelMass << "\" diaginertia=\"" << TVec{m.wheelInertia}
      << "\"/>\n"
      << (m.cheapest ? CylinderWheel(r.wheelsRadius, r.wheelsWidth)
                     : std::string("        <geom type=\"mesh\" mesh=\"wheel\""))
      << robotGeom << " priority=\"1\" friction=\"" << kTyreFriction << " 0 0\"/>\n"
      << "      </body>\n"
      << "      <body name=\"" << kMujocoReference[i] << "\" pos=\"" << TVec{c} << "\" quat=\"" << wheelQuat << "\">\n"
      << "        <joint name=\"" << kMujocoReference[i] << "\" type=\"hinge\" axis=\"0 1 0\" armature=\""
      << kReferenceArmature << "\"/>\n"
      << "        <inertial pos=\"0 0 0\" mass=\"" << kReferenceMass << "\" diaginertia=\"" << kReferenceMass << ' '
      << kReferenceMass << ' ' << kReferenceMass << "\"/>\n"
      << "      </body>\n";
  }
  for (size_t i = 0; i < m.casterCentres.size(); ++i) {
    x << "      <body name=\"caster" << i << "\" pos=\"" << TVec{m.casterCentres[i]} << "\">\n"
      << "        <joint type=\"ball\" frictionloss=\"" << kCasterBearingFriction << "\"/>\n"
      << "        <inertial pos=\"0 0 0\" mass=\"" << m.casterMass << "\" diaginertia=\""
      << TVec{glm::dvec3(m.casterInertia)} << "\"/>\n"
      << "        <geom type=\"sphere\" size=\"" << m.casterRadius << "\"" << robotGeom << " priority=\"1\""
      << (m.cheapest ? std::string() : " solref=\"" + std::to_string(kCasterContactTimeConstant) + " 1\"")
      << " friction=\"" << kDefaultFriction << " 0 0\"/>\n"
      << "      </body>\n";
  }
  x << "    </body>\n  </worldbody>\n";

  x << "  <tendon>\n";
  for (int i = 0; i < 2; ++i)
    x << "    <fixed name=\"" << kMujocoMotor[i] << "\" frictionloss=\"" << r.motorTorque << "\"><joint joint=\""
      << kMujocoHinge[i] << "\" coef=\"1\"/><joint joint=\"" << kMujocoReference[i] << "\" coef=\"-1\"/></fixed>\n";
  x << "  </tendon>\n  <equality>\n";
  for (int i = 0; i < 2; ++i)
    x << "    <joint name=\"" << kMujocoBrake[i] << "\" joint1=\"" << kMujocoHinge[i]
      << "\" polycoef=\"0 0 0 0 0\"/>\n";
  x << "  </equality>\n</mujoco>\n";
  return x.str();
}
