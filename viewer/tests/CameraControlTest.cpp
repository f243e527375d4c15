/*
 * Tests the camera settings and the shift state without a window. The main rule is that the
 * distance and orbit methods may not answer to the same keys and button, except that the wheel
 * goes with any orbit method; a refused setting keeps the old value and reports one message.
 * Hand-written cases pin the texts and edge values, and a run over all valid pairs compares the
 * setters with Conflict. TRecordedControl collects the messages for both.
 */
#include <string>
#include <vector>

#include <QStringList>
#include <QtDebug>

#include <gtest/gtest.h>

#include "viewer/GLCameraControl.h"

namespace {

// A settings object whose refusals are recorded instead of shown in a message box.
class TRecordedControl {
 public:
  TRecordedControl() : FControl(nullptr) {
    // The callback holds this object's address, so the object has to stay where it was built.
    FControl.SetConflictReporter([this](const QString& message) { FMessages.push_back(message.toStdString()); });
  }
  // Reaches a valid pair of methods without a refusal: the wheel accepts any orbit method.
  TRecordedControl(TCameraDistanceControlMethod distance, TCameraOrbitControlMethod orbit) : TRecordedControl() {
    FControl.SetOrbitControlMethod(orbit);
    FControl.SetDistanceToTargetControlMethod(distance);
    EXPECT_TRUE(FMessages.empty()) << "the starting pair is refused";
  }
  TGLCameraControl& operator*() { return FControl; }
  TGLCameraControl* operator->() { return &FControl; }
  const std::vector<std::string>& Messages() const { return FMessages; }

 private:
  TGLCameraControl FControl;
  std::vector<std::string> FMessages;
};

TEST(CameraControl, StartsWithTheWheelRightButtonOrbitAndFactorOne) {
  TGLCameraControl control(nullptr);
  EXPECT_EQ(control.DistanceToTargetControlMethod(), cdcmMouseWheel);
  EXPECT_EQ(control.OrbitControlMethod(), cocmMouseBtnRight);
  EXPECT_EQ(control.MouseWheelFactor(), 1);
  EXPECT_EQ(control.Owner(), nullptr);
}

struct TSettingCase {
  const char* name;
  TCameraDistanceControlMethod distance;
  TCameraOrbitControlMethod orbit;
  bool setDistance;  // else the orbit method is set
  // A plain int, cast to the enum that setDistance picks, so that numbers without a method, orbit
  // 13 and distance 200, can be tried as well.
  int value;
  TCameraDistanceControlMethod expectedDistance;
  TCameraOrbitControlMethod expectedOrbit;
  const char* expectedMessage;  // null: no message
};

// GoogleTest finds this function by its name and argument type, and prints the case's name in
// failures instead of raw bytes.
void PrintTo(const TSettingCase& c, std::ostream* os) { *os << c.name; }

// A row gives the starting pair, the setter with its value, and the pair and message expected
// after it; a refused row expects its starting pair again. Keys and button are compared together:
// Ctrl + right beside plain right is accepted, Shift + left beside Shift + left is not. Two
// methods of none also collide, though orbit none is fine beside the wheel.
const TSettingCase kSettingCases[] = {
    {"OrbitOnTheDistanceCombinationIsRefused", cdcmShiftMouseBtnLeft, cocmMouseBtnRight, false, cocmShiftMouseBtnLeft,
     cdcmShiftMouseBtnLeft, cocmMouseBtnRight, SCameraControlConflict},
    {"DistanceOnTheOrbitCombinationIsRefused", cdcmMouseWheel, cocmCtrlMouseBtnMiddle, true, cdcmCtrlMouseBtnMiddle,
     cdcmMouseWheel, cocmCtrlMouseBtnMiddle, SCameraControlConflict},
    {"OrbitSetToItsValueShowsNothing", cdcmShiftMouseBtnLeft, cocmMouseBtnRight, false, cocmMouseBtnRight,
     cdcmShiftMouseBtnLeft, cocmMouseBtnRight, nullptr},
    {"DistanceSetToItsValueShowsNothing", cdcmShiftMouseBtnLeft, cocmMouseBtnRight, true, cdcmShiftMouseBtnLeft,
     cdcmShiftMouseBtnLeft, cocmMouseBtnRight, nullptr},
    {"WheelIsAlwaysAccepted", cdcmShiftMouseBtnLeft, cocmMouseBtnLeft, true, cdcmMouseWheel, cdcmMouseWheel,
     cocmMouseBtnLeft, nullptr},
    {"WhileTheWheelHoldsOrbitNoneIsAccepted", cdcmMouseWheel, cocmMouseBtnRight, false, cocmNone, cdcmMouseWheel,
     cocmNone, nullptr},
    {"WhileTheWheelHoldsAnyOrbitIsAccepted", cdcmMouseWheel, cocmMouseBtnRight, false, cocmShiftMouseBtnLeft,
     cdcmMouseWheel, cocmShiftMouseBtnLeft, nullptr},
    {"DistanceNoneRefusedWhileOrbitNone", cdcmMouseWheel, cocmNone, true, cdcmNone, cdcmMouseWheel, cocmNone,
     SCameraControlConflict},
    {"OrbitNoneRefusedWhileDistanceNone", cdcmNone, cocmMouseBtnRight, false, cocmNone, cdcmNone, cocmMouseBtnRight,
     SCameraControlConflict},
    {"SameButtonWithOtherKeysIsAccepted", cdcmShiftMouseBtnRight, cocmMouseBtnRight, true, cdcmCtrlMouseBtnRight,
     cdcmCtrlMouseBtnRight, cocmMouseBtnRight, nullptr},
    {"UnknownOrbitMethodIsRefused", cdcmMouseWheel, cocmMouseBtnRight, false, 13, cdcmMouseWheel, cocmMouseBtnRight,
     "Unknown camera orbit control method 13."},
    {"UnknownDistanceMethodIsRefused", cdcmMouseWheel, cocmMouseBtnRight, true, 200, cdcmMouseWheel, cocmMouseBtnRight,
     "Unknown camera distance to target control method 200."},
};

class CameraControlSetting : public ::testing::TestWithParam<TSettingCase> {};

TEST_P(CameraControlSetting, KeepsTheInvariantAndReportsRefusals) {
  const TSettingCase& c = GetParam();
  // The constructor has already checked that the starting pair drew no message, so anything
  // recorded below comes from the one setting under test.
  TRecordedControl control(c.distance, c.orbit);
  if (c.setDistance) {
    control->SetDistanceToTargetControlMethod(static_cast<TCameraDistanceControlMethod>(c.value));
  } else {
    control->SetOrbitControlMethod(static_cast<TCameraOrbitControlMethod>(c.value));
  }
  EXPECT_EQ(control->DistanceToTargetControlMethod(), c.expectedDistance);
  EXPECT_EQ(control->OrbitControlMethod(), c.expectedOrbit);
  if (c.expectedMessage) {
    // Comparing the whole list also catches a message reported twice.
    EXPECT_EQ(control.Messages(), std::vector<std::string>{c.expectedMessage});
  } else {
    EXPECT_TRUE(control.Messages().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraControlSetting, ::testing::ValuesIn(kSettingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected rule, read from tables of required keys and buttons that the enum values index. The
// wheel is tested first, so its table entry does not matter.
bool Conflict(TCameraDistanceControlMethod distance, TCameraOrbitControlMethod orbit) {
  return distance != cdcmMouseWheel &&
         kCameraDistanceRequiredShiftState[distance] == kCameraOrbitRequiredShiftState[orbit];
}

// Every method set on top of every valid pair, through both setters: a value is taken exactly when
// the pair it makes keeps the invariant, and a refusal always says so once.
TEST(CameraControl, EverySettingFromEveryValidPairKeepsTheInvariant) {
  // The bounds assume that each enum runs without gaps from its none to its Alt + right value; a
  // method added beyond that would go untested.
  for (int d = cdcmNone; d <= cdcmAltMouseBtnRight; ++d) {
    for (int o = cocmNone; o <= cocmAltMouseBtnRight; ++o) {
      const auto distance = static_cast<TCameraDistanceControlMethod>(d);
      const auto orbit = static_cast<TCameraOrbitControlMethod>(o);
      if (Conflict(distance, orbit)) continue;
      for (int v = cocmNone; v <= cocmAltMouseBtnRight; ++v) {
        // A new control for each value, so that neither an accepted value nor a message carries
        // over to the next.
        TRecordedControl control(distance, orbit);
        const auto value = static_cast<TCameraOrbitControlMethod>(v);
        control->SetOrbitControlMethod(value);
        const bool refused = Conflict(distance, value);
        EXPECT_EQ(control->OrbitControlMethod(), refused ? orbit : value) << d << ", " << o << " <- orbit " << v;
        EXPECT_EQ(control.Messages().size(), refused ? 1u : 0u) << d << ", " << o << " <- orbit " << v;
      }
      for (int v = cdcmNone; v <= cdcmAltMouseBtnRight; ++v) {
        TRecordedControl control(distance, orbit);
        const auto value = static_cast<TCameraDistanceControlMethod>(v);
        control->SetDistanceToTargetControlMethod(value);
        const bool refused = value != distance && Conflict(value, orbit);
        EXPECT_EQ(control->DistanceToTargetControlMethod(), refused ? distance : value)
            << d << ", " << o << " <- distance " << v;
        EXPECT_EQ(control.Messages().size(), refused ? 1u : 0u) << d << ", " << o << " <- distance " << v;
      }
    }
  }
}

TEST(CameraControl, AssignCopiesTheValuesAndNotTheOwnerOrLaterChanges) {
  TRecordedControl source{cdcmAltMouseBtnMiddle, cocmCtrlMouseBtnLeft};
  source->SetMouseWheelFactor(-7);
  TRecordedControl target;
  target->Assign(*source);
  // Changed after the copy: had the target kept a link to the source, it would show the plain left
  // button and 3 below.
  source->SetOrbitControlMethod(cocmMouseBtnLeft);
  source->SetMouseWheelFactor(3);
  EXPECT_EQ(target->DistanceToTargetControlMethod(), cdcmAltMouseBtnMiddle);
  EXPECT_EQ(target->OrbitControlMethod(), cocmCtrlMouseBtnLeft);
  EXPECT_EQ(target->MouseWheelFactor(), -7);
}

// A control on its own (no view, no reporter) still refuses a conflict, and says so in Qt's log.
TEST(CameraControl, WithoutAReporterARefusalIsLogged) {
  // Static because the message handler is a plain function pointer, so its lambda can capture
  // nothing; cleared in case the test is repeated in one process.
  static QStringList logged;
  logged.clear();
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) logged << message;
  });
  TGLCameraControl control(nullptr);
  control.SetOrbitControlMethod(cocmShiftMouseBtnLeft);
  // The orbit method was taken because the wheel is still the distance method; this call then
  // makes the conflict.
  control.SetDistanceToTargetControlMethod(cdcmShiftMouseBtnLeft);
  // A null handler brings back Qt's own, so that messages from later tests do not end up in the
  // list.
  qInstallMessageHandler(nullptr);
  EXPECT_EQ(control.DistanceToTargetControlMethod(), cdcmMouseWheel);
  EXPECT_EQ(logged, QStringList{SCameraControlConflict});
}

// The expected numbers are sums of single bits: Shift 1 and left 8 make 9, and a double click adds
// 64. Meta, the keypad and the back button have no bit, so they give 0.
TEST(ShiftState, CombinesKeysAndButtonsIntoOneByte) {
  EXPECT_EQ(ShiftStateOf(Qt::NoModifier, Qt::NoButton), 0);
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier, Qt::LeftButton), 9);
  EXPECT_EQ(ShiftStateOf(Qt::ControlModifier | Qt::AltModifier, Qt::MiddleButton | Qt::RightButton), 4 + 2 + 32 + 16);
  EXPECT_EQ(ShiftStateOf(Qt::MetaModifier | Qt::KeypadModifier, Qt::BackButton), 0);
  EXPECT_EQ(ShiftStateOf(Qt::NoModifier, Qt::LeftButton, true), 8 + 64);
}

}  // namespace
