// The robot's characteristics: set once, checked when the robot is built, in a fixed order.
#include <gmock/gmock.h>

#include <functional>

#include "RobotFixture.h"

using namespace vxtest;

namespace {

// Counts CreateMaterials calls to show that construction reaches the concrete class.
class TCountingRobot : public TKVXFreeFormRobot {
 public:
  using TKVXFreeFormRobot::TKVXFreeFormRobot;
  // Starts at 0 during construction, so the value of 1 later comes from a call made once this
  // class was complete.
  int materialsCreated = 0;

 protected:
  // The base version still has to run, because it creates the hull material that the first test
  // looks for.
  void CreateMaterials() override {
    TKVXFreeFormRobot::CreateMaterials();
    ++materialsCreated;
  }
};

using Characteristics = RobotTest;

// A virtual call made from a base constructor would not reach the override, so the count shows
// that Create calls CreateMaterials after the constructors are done.
TEST_F(Characteristics, ANewRobotHasNothingSetAndItsConcreteMaterialsCreated) {
  auto robot = TKVXDifferentialWheelRobot::Create<TCountingRobot>(world, scene.get());
  EXPECT_EQ(robot->materialsCreated, 1);
  EXPECT_NE(robot->HullMaterial(), nullptr);
  for (float value : {robot->CasterPosition(), robot->Mass(), robot->WheelsDistance(), robot->WheelsMass(),
                      robot->WheelsPosition(), robot->WheelsRadius(), robot->WheelsWidth()})
    EXPECT_EQ(value, 0.0f);
  // The one characteristic here with a default other than 0.
  EXPECT_EQ(robot->MaxWheelSpeed(), 5.0f);
  EXPECT_TRUE(robot->Casters().empty());
  EXPECT_EQ(robot->VisualObject(), nullptr);
}

TEST_F(Characteristics, ConstructionNeedsAWorldAndAScene) {
  EXPECT_EQ(MessageOf([&] { TKVXFreeFormRobot::Create(nullptr, scene.get()); }), "Assertion failed");
  EXPECT_EQ(MessageOf([&] { TKVXFreeFormRobot::Create(world, nullptr); }), "Assertion failed");
}

// Member pointers let one loop run the same checks on each setter and getter pair.
struct TSetOnceCase {
  const char* name;
  void (TKVXDifferentialWheelRobot::*set)(float);
  float (TKVXDifferentialWheelRobot::*get)() const;
};

// A value of 0 doubles as the mark for "not set": a setter refuses only when the field already
// holds something else. Signs are not checked here but when the wheels are built.
TEST_F(Characteristics, EachSetOnceCharacteristicRefusesASecondValueButNotOneAfterZero) {
  const TSetOnceCase cases[] = {
      {"CasterPosition", &TKVXDifferentialWheelRobot::SetCasterPosition, &TKVXDifferentialWheelRobot::CasterPosition},
      {"WheelsDistance", &TKVXDifferentialWheelRobot::SetWheelsDistance, &TKVXDifferentialWheelRobot::WheelsDistance},
      {"WheelsMass", &TKVXDifferentialWheelRobot::SetWheelsMass, &TKVXDifferentialWheelRobot::WheelsMass},
      {"WheelsPosition", &TKVXDifferentialWheelRobot::SetWheelsPosition, &TKVXDifferentialWheelRobot::WheelsPosition},
      {"WheelsRadius", &TKVXDifferentialWheelRobot::SetWheelsRadius, &TKVXDifferentialWheelRobot::WheelsRadius},
      {"WheelsWidth", &TKVXDifferentialWheelRobot::SetWheelsWidth, &TKVXDifferentialWheelRobot::WheelsWidth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto robot = TKVXFreeFormRobot::Create(world, scene.get());
    TKVXDifferentialWheelRobot& r = *robot;
    (r.*c.set)(0);   // 0 leaves it unset
    (r.*c.set)(-3);  // so this one is taken, whatever its sign
    EXPECT_EQ(MessageOf([&] { (r.*c.set)(7); }), "Robot characteristics can be set once only");
    EXPECT_EQ((r.*c.get)(), -3.0f);
  }
}

// Mass differs from the set-once values: it is checked at once and may be replaced. A refused
// value leaves the previous 15 in place.
TEST_F(Characteristics, MassMustBePositiveAndMayChange) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  robot->SetMass(15);
  EXPECT_EQ(MessageOf([&] { robot->SetMass(0); }), "Invalid mass (must be > 0)");
  EXPECT_EQ(MessageOf([&] { robot->SetMass(-1); }), "Invalid mass (must be > 0)");
  EXPECT_EQ(robot->Mass(), 15.0f);
  robot->SetMass(12);
  EXPECT_EQ(robot->Mass(), 12.0f);
}

TEST_F(Characteristics, InitializeWithoutAMassFailsBeforeCreatingAnything) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  // With a valid mesh file in place, the missing mass is the only thing that can fail, and it must
  // do so before the hull is loaded.
  robot->SetMeshFilePath(WriteMeshFile({DefaultHull()}));
  EXPECT_EQ(MessageOf([&] { robot->Initialize(); }), "Invalid mass (must be > 0)");
  EXPECT_EQ(scene->Objects().Count(), 0u);
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 0);
}

TEST_F(Characteristics, TheWheelGeometryIsCheckedInOrderWhenTheRobotIsBuilt) {
  struct TCase {
    float radius, distance, position, width;
    const char* message;
  };
  // Each row passes the checks before its own. The first three also break at least one later rule
  // or leave it untested by order: in the second, distance, position and width are all bad, yet
  // distance is reported.
  const TCase cases[] = {
      {0, 0, 0, 0, "Invalid wheels radius (must be > 0)"},
      {5, -25, -3, 0, "Invalid wheels distance (must be > 0)"},
      {5, 25, -3, 2, "Invalid wheels position (must be > 0)"},
      {5, 25, 3, -2, "Invalid wheels width (must be > 0)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    auto robot = TKVXFreeFormRobot::Create(world, scene.get());
    robot->SetMass(15);
    robot->SetWheelsRadius(c.radius);
    robot->SetWheelsDistance(c.distance);
    robot->SetWheelsPosition(c.position);
    robot->SetWheelsWidth(c.width);
    // A good hull lets the build get past the chassis, so the failure comes from the checks at the
    // start of CreateWheels.
    robot->SetMeshFilePath(WriteMeshFile({DefaultHull()}));
    EXPECT_EQ(MessageOf([&] { robot->Initialize(); }), c.message);
    EXPECT_FALSE(robot->Initialized());
    // The checks run before any wheel body is created, so none is left half built.
    EXPECT_EQ(robot->Wheels()[0].Body, nullptr);
  }
  EXPECT_EQ(NewtonWorldGetBodyCount(world), 0);  // each failed robot released its chassis
  EXPECT_EQ(scene->Objects().Count(), 0u);
}

// Reads what() directly because the texts compared through MessageOf carry no unit and line. The
// line is matched as any number, so moving the check within its file does not break the test.
TEST_F(Characteristics, AssertionMessagesNameTheUnitAndLine) {
  auto robot = TKVXFreeFormRobot::Create(world, scene.get());
  try {
    robot->SetMass(0);
    // Reached only if SetMass accepts 0; without it a missing exception would pass unnoticed.
    FAIL();
  } catch (const vorlix::EAssertionFailed& e) {
    EXPECT_THAT(std::string(e.what()),
                ::testing::MatchesRegex(R"(Invalid mass \(must be > 0\) \(KVXDiffWheelRobot\.cpp, line [0-9]+\))"));
  }
}

}  // namespace
