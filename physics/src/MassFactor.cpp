#include "MassFactor.h"

#include <vector>

namespace vxphys {
namespace {

// Each body's velocity Jacobian, the world-frame angular velocity (rows 0-2) and the velocity of
// its centre of mass (rows 3-5) per dof, as Bullet's joint model moves it: a dof of link a turns
// about (and slides along) its axis at a's centre of mass, carrying the links beyond it rigidly.
struct TBodyFrame {
  btMatrix3x3 toLocal;  // world to the body's frame
  btVector3 centre;     // world
};

}  // namespace

void TMassFactor::Factor(const btMultiBody& body) {
  const int links = body.getNumLinks();
  const int dofs = 6 + body.getNumDofs();
  const bool fixed = body.hasFixedBase();
  thread_local std::vector<TBodyFrame> frames;
  frames.resize(size_t(links) + 1);
  frames[0].toLocal = btMatrix3x3(body.getWorldToBaseRot());
  frames[0].centre = body.getBasePos();
  for (int i = 0; i < links; ++i) {
    const btMultibodyLink& link = body.getLink(i);
    const TBodyFrame& parent = frames[size_t(link.m_parent + 1)];
    frames[size_t(i) + 1].toLocal = btMatrix3x3(link.m_cachedRotParentToThis) * parent.toLocal;
    frames[size_t(i) + 1].centre = parent.centre + frames[size_t(i) + 1].toLocal.transpose() * link.m_cachedRVector;
  }

  FMass.setZero(dofs, dofs);
  FJacobian.resize(6, dofs);
  for (int b = -1; b < links; ++b) {
    const TBodyFrame& self = frames[size_t(b + 1)];
    FJacobian.setZero();
    if (!fixed) {
      for (int k = 0; k < 3; ++k) {
        btVector3 axis(0, 0, 0);
        axis[k] = 1;
        const btVector3 v = axis.cross(self.centre - frames[0].centre);
        for (int r = 0; r < 3; ++r) {
          FJacobian(r, k) = axis[r];
          FJacobian(3 + r, k) = v[r];
          FJacobian(3 + r, 3 + k) = axis[r];
        }
      }
    }
    for (int a = b; a >= 0; a = body.getParent(a)) {
      const btMultibodyLink& link = body.getLink(a);
      const TBodyFrame& joint = frames[size_t(a) + 1];
      const btMatrix3x3 toWorld = joint.toLocal.transpose();
      for (int d = 0; d < link.m_dofCount; ++d) {
        const btVector3 w = toWorld * link.getAxisTop(d);
        const btVector3 v = toWorld * link.getAxisBottom(d) + w.cross(self.centre - joint.centre);
        const int column = 6 + link.m_dofOffset + d;
        for (int r = 0; r < 3; ++r) {
          FJacobian(r, column) = w[r];
          FJacobian(3 + r, column) = v[r];
        }
      }
    }
    const btScalar mass = b < 0 ? body.getBaseMass() : body.getLink(b).m_mass;
    const btVector3& inertia = b < 0 ? body.getBaseInertia() : body.getLink(b).m_inertiaLocal;
    const btMatrix3x3 world = self.toLocal.transpose() * btMatrix3x3::getIdentity().scaled(inertia) * self.toLocal;
    Eigen::Matrix<btScalar, 6, 6> weights = Eigen::Matrix<btScalar, 6, 6>::Zero();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) weights(r, c) = world[r][c];
      weights(3 + r, 3 + r) = mass;
    }
    FMass.noalias() += FJacobian.transpose() * weights * FJacobian;
  }

  // A fixed base does not move: its dofs respond to nothing.
  const int first = fixed ? 6 : 0;
  FInverse.setZero(dofs, dofs);
  FCholesky.compute(FMass.bottomRightCorner(dofs - first, dofs - first));
  FInverse.bottomRightCorner(dofs - first, dofs - first) =
      FCholesky.solve(TMatrix::Identity(dofs - first, dofs - first));
}

void TMassFactor::Response(const btScalar* jacobian, btScalar* response) const {
  const int dofs = Dofs();
  for (int i = 0; i < dofs; ++i) response[i] = 0;
  for (int j = 0; j < dofs; ++j) {
    if (jacobian[j] == 0) continue;
    const btScalar* column = Column(j);
    for (int i = 0; i < dofs; ++i) response[i] += column[i] * jacobian[j];
  }
}

}  // namespace vxphys
