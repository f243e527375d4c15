#include "MassFactor.h"

#include <vector>

namespace vxphys {
namespace {

// The mass matrix is the sum over the bodies of J^T diag(m, I) J, J a body's velocity Jacobian:
// the world-frame angular velocity and the velocity of its centre of mass per dof, as Bullet's
// joint model moves it (a dof of link a turns about, and slides along, its axis at a's centre of
// mass, carrying the links beyond it rigidly).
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
  // A body moves with the base and the dofs of its chain only (9 of the stock robot's 17 at most):
  // its share of the mass matrix is summed over those columns.
  thread_local std::vector<int> columns;
  thread_local std::vector<btVector3> angular, linear;
  for (int b = -1; b < links; ++b) {
    const TBodyFrame& self = frames[size_t(b + 1)];
    columns.clear();
    angular.clear();
    linear.clear();
    if (!fixed) {
      for (int k = 0; k < 3; ++k) {
        btVector3 axis(0, 0, 0);
        axis[k] = 1;
        columns.push_back(k);
        angular.push_back(axis);
        linear.push_back(axis.cross(self.centre - frames[0].centre));
      }
      for (int k = 0; k < 3; ++k) {
        btVector3 axis(0, 0, 0);
        axis[k] = 1;
        columns.push_back(3 + k);
        angular.emplace_back(0, 0, 0);
        linear.push_back(axis);
      }
    }
    for (int a = b; a >= 0; a = body.getParent(a)) {
      const btMultibodyLink& link = body.getLink(a);
      const TBodyFrame& joint = frames[size_t(a) + 1];
      const btMatrix3x3 toWorld = joint.toLocal.transpose();
      for (int d = 0; d < link.m_dofCount; ++d) {
        const btVector3 w = toWorld * link.getAxisTop(d);
        columns.push_back(6 + link.m_dofOffset + d);
        angular.push_back(w);
        linear.push_back(toWorld * link.getAxisBottom(d) + w.cross(self.centre - joint.centre));
      }
    }
    const btScalar mass = b < 0 ? body.getBaseMass() : body.getLink(b).m_mass;
    const btVector3& inertia = b < 0 ? body.getBaseInertia() : body.getLink(b).m_inertiaLocal;
    const btMatrix3x3 world = self.toLocal.transpose() * btMatrix3x3::getIdentity().scaled(inertia) * self.toLocal;
    for (size_t i = 0; i < columns.size(); ++i) {
      const btVector3 momentum = world * angular[i];
      for (size_t j = 0; j <= i; ++j) {
        const btScalar entry = mass * linear[i].dot(linear[j]) + momentum.dot(angular[j]);
        FMass(columns[i], columns[j]) += entry;
        if (columns[i] != columns[j]) FMass(columns[j], columns[i]) += entry;
      }
    }
  }

  // A fixed base does not move: its dofs respond to nothing.
  const int first = fixed ? 6 : 0;
  FInverse.setZero(dofs, dofs);
  FCholesky.compute(FMass.bottomRightCorner(dofs - first, dofs - first));
  // The inverse from the factor L: M^-1 = L^-T L^-1. Eigen's triangular solves at this size go
  // through its blocked kernels and cost more than the rest of the factor (measured: 15% of a
  // drive's step); these plain loops use that column j of L^-1 is zero above row j.
  const int n = dofs - first;
  const TMatrix& factor = FCholesky.matrixLLT();  // L in the lower triangle
  // Column by column of L (contiguous), each diagonal's reciprocal once.
  FLowerInverse.setZero(n, n);
  FReciprocals.resize(n);
  for (int k = 0; k < n; ++k) FReciprocals(k) = 1 / factor(k, k);
  for (int j = 0; j < n; ++j) {
    btScalar* x = &FLowerInverse(0, j);
    x[j] = 1;
    for (int k = j; k < n; ++k) {
      const btScalar xk = x[k] * FReciprocals(k);
      x[k] = xk;
      const btScalar* column = &factor(0, k);
      for (int i = k + 1; i < n; ++i) x[i] -= column[i] * xk;
    }
  }
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      btScalar sum = 0;
      for (int k = i; k < n; ++k) sum += FLowerInverse(k, i) * FLowerInverse(k, j);
      FInverse(first + i, first + j) = sum;
      FInverse(first + j, first + i) = sum;
    }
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
