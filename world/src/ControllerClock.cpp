/*
 * Drives robots at the instants of a world's steps, from recorded commands and from live
 * controllers. The constructor hooks AtInstant into the world, so the commands are given while the
 * world steps. Before that, BeginFrame tells who may drive and Schedule queues the recorded
 * commands, which must come in step order.
 */
#include "world/ControllerClock.h"

#include <algorithm>

#include "world/PhysicsClock.h"
#include "world/RobotState.h"
#include "world/StateTable.h"
#include "world/TestWorld.h"

TControllerClock::TControllerClock(TTestWorld& world, TFailures failures) : FWorld(world), FFailures(failures) {
  FWorld.SetInstantHook([this](std::int64_t step) { AtInstant(step); });
}

// The hook holds this object's address, so it must not outlive it.
TControllerClock::~TControllerClock() { FWorld.SetInstantHook(nullptr); }

// A null controller takes the robot's controller away; the clock, once fixed, is not switched back
// here.
void TControllerClock::Set(size_t robot, std::unique_ptr<TDriveController> controller) {
  if (FControllers.size() <= robot) FControllers.resize(robot + 1);
  FControllers[robot] = std::move(controller);
  if (FControllers[robot]) FWorld.UseFixedClock();
}

const TDriveController* TControllerClock::Get(size_t robot) const {
  return robot < FControllers.size() ? FControllers[robot].get() : nullptr;
}

bool TControllerClock::Any() const {
  return std::any_of(FControllers.begin(), FControllers.end(), [](const auto& c) { return c != nullptr; });
}

double TControllerClock::Period(size_t robot) const {
  const TDriveController* controller = Get(robot);
  // The controller's own period wins, then the robot description's, then the default; 0 counts as
  // not given.
  if (controller && controller->Period() > 0) return controller->Period();
  if (robot < FWorld.Robots().size() && FWorld.Robots()[robot].description.controllerPeriod > 0)
    return FWorld.Robots()[robot].description.controllerPeriod;
  return kDefaultControllerPeriod;
}

void TControllerClock::BeginFrame(size_t driven, bool keysDrive, bool controllersDrive) {
  FDriven = driven;
  FKeysDrive = keysDrive;
  FControllersDrive = controllersDrive;
}

void TControllerClock::Schedule(const std::vector<TReplayFrame::TControl>& controls) {
  // Drops what AtInstant has used up and keeps the rest: of 5 entries with 3 used, 2 stay and the
  // index returns to 0.
  FScheduled.erase(FScheduled.begin(), FScheduled.begin() + std::ptrdiff_t(FNextScheduled));
  FNextScheduled = 0;
  FScheduled.insert(FScheduled.end(), controls.begin(), controls.end());
}

std::string TControllerClock::TakeFailure() { return std::exchange(FFailure, {}); }

// Every controller due at the instant sees the world as it is then; their commands take effect
// for the step that follows. The state's time is the simulated time in the window's seconds at x5,
// which a frame's row has at the same instant.
void TControllerClock::AtInstant(std::int64_t step) {
  // Comes before the FControllersDrive test, so recorded commands take effect even when live
  // controllers are off.
  for (; FNextScheduled < FScheduled.size() && FScheduled[FNextScheduled].step <= step; ++FNextScheduled) {
    const TReplayFrame::TControl& control = FScheduled[FNextScheduled];
    const int robot = FWorld.RobotIndex(control.robot);
    if (robot >= 0) FWorld.SetCommands(size_t(robot), control.commands);
  }
  if (!FControllersDrive) return;
  for (size_t robot = 0; robot < FControllers.size() && robot < FWorld.Robots().size(); ++robot) {
    if (!FControllers[robot] || !FWorld.Robots()[robot].Ready() || !SampleDue(step, Period(robot))) continue;
    if (!FTable) FTable = std::make_unique<TStateTable>(FWorld);
    TMotorSpeeds commands{0, 0};
    try {
      commands = FControllers[robot]->Control(RobotState(FWorld.SimulatedTime() / kTimeScale, FWorld, *FTable, robot));
    } catch (const std::exception& e) {
      if (FFailures == TFailures::kThrow) throw;
      FFailure = e.what();
      // The failed controller is not asked again, and its robot stops unless the keys are driving
      // it.
      FControllers[robot].reset();
      if (robot != FDriven || !FKeysDrive) FWorld.SetCommands(robot, {0, 0});
      continue;
    }
    // The controller has run and seen the state; only its commands are dropped, as the keys win.
    if (robot == FDriven && FKeysDrive) continue;
    FWorld.SetCommands(robot, commands);
    if (onCommands) onCommands(step, robot, commands);
  }
}
