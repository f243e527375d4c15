/*
 * Drives TCameraMouseRules with hand-written sequences of presses, moves and wheel turns, and
 * compares after each step the motion it asks for and the position it remembers. No window or
 * event is involved, since the rules take plain numbers. The last test carries motions out on a
 * real camera in a scene, which ties the numbers checked before to where the camera ends up.
 */
#include "viewer/CameraMouseRules.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scene/GLObjects.h"
#include "scene/GLScene.h"
#include "viewer/GLCameraControl.h"

namespace {

struct TMouseStep {
  enum TAction { maPress, maMove, maWheel } action;
  TShiftState shift;  // Move
  int x, y;           // Press, Move; for Wheel, x is the wheel delta
  TCameraMotion expected;
  int lastX, lastY;  // the last position after the step
};

// A press asks for no motion; it only sets the position that the next move is measured from.
TMouseStep Press(int x, int y) { return {TMouseStep::maPress, 0, x, y, {}, x, y}; }
TMouseStep Move(TShiftState shift, int x, int y, TCameraMotion expected, int lastX, int lastY) {
  return {TMouseStep::maMove, shift, x, y, expected, lastX, lastY};
}
TMouseStep Wheel(int delta, TCameraMotion expected, int lastX, int lastY) {
  return {TMouseStep::maWheel, 0, delta, 0, expected, lastX, lastY};
}
// The fields a motion does not use keep neutral values, 0 for the angles and 1 for the ratio,
// because each step compares all of them.
TCameraMotion Orbit(float pitch, float turn) { return {TCameraMotion::cmOrbit, pitch, turn, 1.0f}; }
TCameraMotion Distance(float ratio) { return {TCameraMotion::cmDistance, 0, 0, ratio}; }
const TCameraMotion kNothing{};

// 1.1 to the powers 0.1, -0.1 and 1, rounded to float.
constexpr float kWheelNotchOut = 1.00957656f;
constexpr float kWheelNotchIn = 0.990514278f;
// One full step, reached by a drag of 30 pixels or by one wheel notch at factor 10. At factor 1 a
// notch is a tenth of a step, hence the power 0.1 above.
constexpr float kDistanceStep = 1.1f;

struct TMouseCase {
  const char* name;
  TCameraDistanceControlMethod distance;
  TCameraOrbitControlMethod orbit;
  int wheelFactor;
  std::vector<TMouseStep> steps;
};

void PrintTo(const TMouseCase& c, std::ostream* os) { *os << c.name; }

// An orbit is the last position minus the new one: from (100, 100) to (103, 96) the pitch is 100 -
// 96 = 4 and the turn 100 - 103 = -3. The held keys and buttons must match a method exactly, but a
// drag that matches nothing still updates the last position, so the move from 120 to 125 turns by
// -5 and not by -25. A move with no button held leaves the last position alone.
const TMouseCase kMouseCases[] = {
    {"RightDragRightOrbitsWithNegativeTurn",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     1,
     {Press(100, 100), Move(ssRight, 110, 100, Orbit(0, -10), 110, 100)}},
    {"DragUpPitchesUpAndMovesAdd",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     1,
     {Press(100, 100), Move(ssRight, 103, 96, Orbit(4, -3), 103, 96), Move(ssRight, 100, 100, Orbit(-4, 3), 100, 100)}},
    {"ExtraKeyOrButtonMatchesNothingButMovesTheLastPosition",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     1,
     {Press(100, 100), Move(ssRight | ssCtrl, 110, 100, kNothing, 110, 100),
      Move(ssRight | ssLeft, 120, 100, kNothing, 120, 100), Move(ssRight, 125, 100, Orbit(0, -5), 125, 100)}},
    {"ShiftLeftDrag30UpMultipliesTheDistanceBy1Point1",
     cdcmShiftMouseBtnLeft,
     cocmMouseBtnRight,
     1,
     {Press(50, 100), Move(ssShift | ssLeft, 50, 70, Distance(kDistanceStep), 50, 70),
      Move(ssShift | ssLeft, 50, 100, Distance(1 / kDistanceStep), 50, 100)}},
    {"PlainLeftDragDoesNothingWithShiftLeftDistance",
     cdcmShiftMouseBtnLeft,
     cocmMouseBtnRight,
     1,
     {Press(50, 100), Move(ssLeft, 50, 70, kNothing, 50, 70)}},
    {"MovesWithoutButtonsDoNotCount",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     1,
     {Move(0, 10, 10, kNothing, 0, 0), Press(100, 100), Move(ssShift, 300, 300, kNothing, 100, 100),
      Move(ssRight, 100, 90, Orbit(10, 0), 100, 90)}},
    {"OrbitIsTestedBeforeDistance",
     cdcmShiftMouseBtnLeft,
     cocmShiftMouseBtnRight,
     1,
     {Press(0, 0), Move(ssShift | ssRight, 0, 30, Orbit(-30, 0), 0, 30),
      Move(ssShift | ssLeft, 0, 0, Distance(kDistanceStep), 0, 0)}},
    {"DoubleClickStateMatchesNoMethod",
     cdcmMouseWheel,
     cocmMouseBtnLeft,
     1,
     {Press(0, 0), Move(ssLeft | ssDouble, 5, 0, kNothing, 5, 0)}},
    {"WheelNotchesZoomOutAndIn",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     1,
     {Wheel(120, Distance(kWheelNotchOut), 0, 0), Wheel(-120, Distance(kWheelNotchIn), 0, 0)}},
    {"WheelFactorTenMakesANotchAFullStep",
     cdcmMouseWheel,
     cocmMouseBtnRight,
     10,
     {Wheel(120, Distance(kDistanceStep), 0, 0)}},
    {"WheelZoomsWhateverTheDistanceMethod",
     cdcmNone,
     cocmMouseBtnRight,
     1,
     {Wheel(120, Distance(kWheelNotchOut), 0, 0)}},
    {"WheelZoomsBesideAButtonDistanceMethod",
     cdcmCtrlMouseBtnLeft,
     cocmMouseBtnRight,
     1,
     {Press(7, 8), Wheel(-120, Distance(kWheelNotchIn), 7, 8)}},
    {"WheelFactorZeroKeepsTheDistance", cdcmMouseWheel, cocmMouseBtnRight, 0, {Wheel(120, Distance(1.0f), 0, 0)}},
    {"NegativeWheelFactorReverses", cdcmMouseWheel, cocmMouseBtnRight, -1, {Wheel(120, Distance(kWheelNotchIn), 0, 0)}},
};

class CameraMouseRules : public ::testing::TestWithParam<TMouseCase> {};

TEST_P(CameraMouseRules, AskForTheMotionsOfTheMethods) {
  const TMouseCase& c = GetParam();
  TGLCameraControl control(nullptr);
  // Orbit first: the control starts with the wheel, which goes with any orbit method. A refusal
  // would only be logged, and the case would run on with other methods than its row names.
  control.SetOrbitControlMethod(c.orbit);
  control.SetDistanceToTargetControlMethod(c.distance);
  control.SetMouseWheelFactor(c.wheelFactor);
  TCameraMouseRules rules(control);
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const TMouseStep& step = c.steps[i];
    // Stays at its default for a press, which returns nothing, and so matches the empty motion
    // that Press expects.
    TCameraMotion motion;
    switch (step.action) {
      case TMouseStep::maPress:
        rules.MouseDown(step.x, step.y);
        break;
      case TMouseStep::maMove:
        motion = rules.MouseMove(true, step.shift, step.x, step.y);
        break;
      case TMouseStep::maWheel:
        // With a camera the wheel has to get an answer; an empty one would throw here and fail the
        // test.
        motion = rules.MouseWheel(true, step.x).value();
        break;
    }
    EXPECT_EQ(motion.kind, step.expected.kind) << "step " << i;
    EXPECT_FLOAT_EQ(motion.pitchDelta, step.expected.pitchDelta) << "step " << i;
    EXPECT_FLOAT_EQ(motion.turnDelta, step.expected.turnDelta) << "step " << i;
    EXPECT_FLOAT_EQ(motion.distanceRatio, step.expected.distanceRatio) << "step " << i;
    EXPECT_EQ(rules.LastMouseX(), step.lastX) << "step " << i;
    EXPECT_EQ(rules.LastMouseY(), step.lastY) << "step " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, CameraMouseRules, ::testing::ValuesIn(kMouseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a camera a move must not even shift the last position. The wheel gives an empty result
// rather than cmNone, which tells the view to leave the event to others.
TEST(CameraMouseRulesWithoutCamera, IgnoreMovesAndLeaveTheWheelUnhandled) {
  TGLCameraControl control(nullptr);
  TCameraMouseRules rules(control);
  rules.MouseDown(40, 50);
  EXPECT_EQ(rules.MouseMove(false, ssRight, 60, 70).kind, TCameraMotion::cmNone);
  EXPECT_EQ(rules.LastMouseX(), 40);
  EXPECT_EQ(rules.LastMouseY(), 50);
  EXPECT_FALSE(rules.MouseWheel(false, 120).has_value());
}

// A camera 20 from its target: the motions reach the camera's orbit and distance operations.
TEST(CameraMotion, OrbitsAndMovesTheCameraAroundItsTarget) {
  TGLScene scene;
  auto* target = scene.Objects().AddNewChild<TGLDummyCube>();
  target->SetPosition({1, 2, 3});
  auto* camera = scene.Objects().AddNewChild<TGLCamera>();
  camera->SetPosition({1, 2, 23});
  camera->SetTargetObject(target);

  // The camera starts 20 from the target along z; a quarter turn puts it 20 along x, at 1 + 20 =
  // 21, with z equal to the target's 3.
  Orbit(0, 90).ApplyTo(*camera);
  EXPECT_NEAR(camera->Position().x, 21, 1e-4f);
  EXPECT_NEAR(camera->Position().z, 3, 1e-4f);
  // Half of 20 is 10, so x becomes 1 + 10 = 11.
  Distance(0.5f).ApplyTo(*camera);
  EXPECT_NEAR(camera->Position().x, 11, 1e-4f);
  kNothing.ApplyTo(*camera);
  EXPECT_NEAR(camera->Position().x, 11, 1e-4f);

  camera->SetTargetObject(nullptr);
  Distance(2.0f).ApplyTo(*camera);
  EXPECT_NEAR(camera->Position().x, 11, 1e-4f) << "without a target the camera stays";
}

}  // namespace
