// The factored mass matrix against Bullet's articulated-body pass, which the solver's rows used to
// run once each: the same response to any impulse, for trees like a robot's (hinged wheels and
// ball-jointed casters under a base) at poses away from the build pose.
#include "../src/MassFactor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

namespace vxphys {
namespace {

struct TTree {
  const char* name;
  bool fixedBase;
  // A ball-jointed link under the first wheel instead of under the base: the tree is no arrow.
  bool chained;
  // A link welded to the base: it moves with the base and has no dofs of its own.
  bool welded;
  friend void PrintTo(const TTree& tree, std::ostream* out) { *out << tree.name; }
};

class MassFactor : public ::testing::TestWithParam<TTree> {};

TEST_P(MassFactor, RespondsAsTheArticulatedBodyPass) {
  const TTree& tree = GetParam();
  const int links = 5 + (tree.welded ? 1 : 0);
  btMultiBody body(links, 15, btVector3(300, 500, 400), tree.fixedBase, false);
  const btQuaternion tilt(btVector3(1, 2, 3).normalized(), 0.3);
  // Wheels: their centres on their axes, off the base's centre.
  body.setupRevolute(0, 0.2, btVector3(2.5, 1.4, 1.4), -1, tilt, btVector3(1, 0, 0), btVector3(-6, 0, 1),
                     btVector3(-1, 0, 0), true);
  body.setupRevolute(1, 0.2, btVector3(2.5, 1.4, 1.4), -1, btQuaternion::getIdentity(), btVector3(1, 0, 0),
                     btVector3(6, 0, 1), btVector3(1, 0, 0), true);
  // Casters: light balls whose centres trail their pivots.
  body.setupSpherical(2, 0.01, btVector3(0.004, 0.004, 0.004), -1, btQuaternion::getIdentity(), btVector3(0, -9, -4),
                      btVector3(0, 0, 1), true);
  body.setupSpherical(3, 0.01, btVector3(0.004, 0.005, 0.006), -1, tilt, btVector3(3, 8, -4), btVector3(0, 0.5, 1),
                      true);
  body.setupSpherical(4, 0.5, btVector3(0.1, 0.2, 0.3), tree.chained ? 0 : -1, tilt, btVector3(1, 1, 0),
                      btVector3(0, 1, 0), true);
  if (tree.welded)
    body.setupFixed(5, 3, btVector3(0.5, 0.7, 0.9), -1, tilt, btVector3(-2, 3, 5), btVector3(1, -1, 2), true);
  body.finalizeMultiDof();
  body.setBaseWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 1).normalized(), 1.1), btVector3(4, 5, 6)));
  body.setJointPos(0, 0.7);
  body.setJointPos(1, -2.1);
  btScalar ball[4] = {0.1, 0.2, 0.3, 0.927};
  body.setJointPosMultiDof(2, ball);
  body.setJointPosMultiDof(4, ball);
  btAlignedObjectArray<btScalar> r;
  btAlignedObjectArray<btVector3> v;
  btAlignedObjectArray<btMatrix3x3> m;
  body.computeAccelerationsArticulatedBodyAlgorithmMultiDof(0.01, r, v, m, false, false, false);

  TMassFactor factor;
  // A second pose through the same factor: the blocks it keeps from the first are rebuilt.
  for (int pose = 0; pose < 2; ++pose) {
    if (pose == 1) {
      body.setJointPos(1, 0.4);
      body.setJointPosMultiDof(3, ball);
      body.setBaseWorldTransform(btTransform(btQuaternion(btVector3(1, 0, 1).normalized(), -0.6), btVector3(1, 2, 3)));
      body.computeAccelerationsArticulatedBodyAlgorithmMultiDof(0.01, r, v, m, false, false, false);
    }
    factor.Factor(body);
    const int dofs = 6 + body.getNumDofs();
    ASSERT_EQ(factor.Dofs(), dofs);
    std::mt19937 random(7);
    std::uniform_real_distribution<btScalar> entry(-1, 1);
    for (int trial = 0; trial < 6; ++trial) {
      std::vector<btScalar> jacobian(size_t(dofs), 0), expected(size_t(dofs), 0), response(size_t(dofs), 0);
      for (auto& j : jacobian) j = entry(random);
      if (trial < 3) {
        std::fill(jacobian.begin(), jacobian.end(), 0);
        jacobian[size_t(6 + 4 * trial)] = 1;
      }
      body.calcAccelerationDeltasMultiDof(jacobian.data(), expected.data(), r, v);
      factor.Response(jacobian.data(), response.data());
      for (int i = 0; i < dofs; ++i)
        EXPECT_NEAR(response[size_t(i)], expected[size_t(i)], 1e-9) << pose << " " << trial << " " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, MassFactor,
                         ::testing::Values(TTree{"FloatingRobot", false, false, false},
                                           TTree{"FloatingRobotWithWeldedLink", false, false, true},
                                           TTree{"FloatingChain", false, true, false},
                                           TTree{"FixedRobot", true, false, false},
                                           TTree{"FixedChain", true, true, false}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vxphys
