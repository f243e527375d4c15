#include "MujocoDrivenRobot.h"

#include <cmath>
#include <vector>

#include "base/Errors.h"
#include "world/PhysicsClock.h"

namespace {

constexpr char kModelFile[] = "vorlix-bench.xml";

int Id(const mjModel* model, mjtObj type, const char* name) {
  const int id = mj_name2id(model, type, name);
  if (id < 0) throw vorlix::Exception(std::string("MuJoCo model without ") + name);
  return id;
}

}  // namespace

TMujocoDrivenRobot::TMujocoDrivenRobot(const TMujocoBenchModel& model)
    : FMaxWheelSpeed(model.robot.maxWheelSpeed), FMotorTorque(model.robot.motorTorque) {
  const std::string xml = MujocoXml(model);
  mjVFS vfs;
  mj_defaultVFS(&vfs);
  mj_makeEmptyFileVFS(&vfs, kModelFile, int(xml.size()));
  std::copy(xml.begin(), xml.end(), static_cast<char*>(vfs.filedata[mj_findFileVFS(&vfs, kModelFile)]));
  char error[1000] = "";
  FModel = mj_loadXML(kModelFile, &vfs, error, sizeof error);
  mj_deleteVFS(&vfs);
  if (!FModel) throw vorlix::Exception(std::string("MuJoCo model: ") + error);
  FData = mj_makeData(FModel);

  FChassisBody = Id(FModel, mjOBJ_BODY, kMujocoChassis);
  FChassisVelocity = FModel->jnt_dofadr[FModel->body_jntadr[FChassisBody]];
  for (size_t i = 0; i < 2; ++i) {
    FWheelBody[i] = Id(FModel, mjOBJ_BODY, kMujocoWheel[i]);
    const int hinge = Id(FModel, mjOBJ_JOINT, kMujocoHinge[i]);
    FHingePosition[i] = FModel->jnt_qposadr[hinge];
    FHingeVelocity[i] = FModel->jnt_dofadr[hinge];
    FReferenceVelocity[i] = FModel->jnt_dofadr[Id(FModel, mjOBJ_JOINT, kMujocoReference[i])];
    FMotor[i] = Id(FModel, mjOBJ_TENDON, kMujocoMotor[i]);
    FBrake[i] = Id(FModel, mjOBJ_EQUALITY, kMujocoBrake[i]);
  }
  // Our engine gives weight to the chassis and the ball only: the wheels, casters and reference
  // bodies are held up against gravity.
  const int ball = Id(FModel, mjOBJ_BODY, "ball");
  for (int b = 1; b < FModel->nbody; ++b) {
    if (b == FChassisBody || b == ball) continue;
    FData->xfrc_applied[6 * b + 1] = FModel->body_mass[b] * -FModel->opt.gravity[1];
  }
  Command(0, 0);
}

TMujocoDrivenRobot::~TMujocoDrivenRobot() {
  mj_deleteData(FData);
  mj_deleteModel(FModel);
}

void TMujocoDrivenRobot::Frame(double deltaTime, const TKeyDownTable& keys) {
  const TMotorSpeeds commands = DriveCommands(keys, deltaTime);
  Command(commands[0], commands[1]);
  for (float step : PhysicsSteps(deltaTime))
    if (step > 0) Step(step);
}

// As our robot's SetMotorSpeeds: the wheel's spin about its axle becomes the command at once (its
// hinge speed is what the chassis' own turn about the axle leaves), and until the next command
// its motor holds that spin relative to the chassis, or its brake holds the hinge's angle.
void TMujocoDrivenRobot::Command(float left, float right) {
  const float commands[2] = {left, right};
  // The free joint's angular velocity is in the chassis' frame, where the axles lie along Z.
  const double chassisSpin = FData->qvel[FChassisVelocity + 5];
  for (size_t i = 0; i < 2; ++i) {
    FSpeed[i] = double(FMaxWheelSpeed) * commands[i];
    FData->qvel[FHingeVelocity[i]] = FSpeed[i] - chassisSpin;
    const bool brake = commands[i] == 0.0f;
    if (brake && !FBraked[i]) FModel->eq_data[mjNEQDATA * FBrake[i]] = FData->qpos[FHingePosition[i]];
    FBraked[i] = brake;
    FModel->eq_active[FBrake[i]] = brake;
    FModel->tendon_frictionloss[FMotor[i]] = brake ? 0 : FMotorTorque;
  }
}

void TMujocoDrivenRobot::Step(double seconds) {
  FModel->opt.timestep = seconds;
  for (size_t i = 0; i < 2; ++i) FData->qvel[FReferenceVelocity[i]] = FSpeed[i];
  mj_step(FModel, FData);
}

glm::dvec3 TMujocoDrivenRobot::ChassisPosition() const {
  const mjtNum* p = FData->xpos + 3 * FChassisBody;
  return {p[0], p[1], p[2]};
}

glm::dvec3 TMujocoDrivenRobot::ChassisVelocity() const {
  const mjtNum* v = FData->qvel + FChassisVelocity;
  return {v[0], v[1], v[2]};
}

double TMujocoDrivenRobot::YawDegrees() const {
  const mjtNum* r = FData->xmat + 9 * FChassisBody;  // row-major: the X axis is the first column
  return std::atan2(-r[6], r[0]) * 180 / M_PI;
}

glm::dvec3 TMujocoDrivenRobot::WheelCentre(int wheel) const {
  const mjtNum* p = FData->xpos + 3 * FWheelBody[size_t(wheel)];
  return {p[0], p[1], p[2]};
}

double TMujocoDrivenRobot::GroundLoad(const std::string& body) const {
  const int id = Id(FModel, mjOBJ_BODY, body.c_str());
  const int ground = Id(FModel, mjOBJ_GEOM, "ground");
  double load = 0;
  for (int c = 0; c < FData->ncon; ++c) {
    const mjContact& contact = FData->contact[c];
    const int other = contact.geom1 == ground ? contact.geom2 : contact.geom2 == ground ? contact.geom1 : -1;
    if (other < 0 || FModel->geom_bodyid[other] != id) continue;
    mjtNum force[6];
    mj_contactForce(FModel, FData, c, force);
    load += force[0];
  }
  return load;
}
