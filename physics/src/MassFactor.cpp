#include "MassFactor.h"

#include <cmath>

namespace vxphys {

// The mass matrix is the sum over the bodies of J^T diag(m, I) J, J a body's velocity Jacobian:
// the world-frame angular velocity and the velocity of its centre of mass per dof, as Bullet's
// joint model moves it (a dof of link a turns about, and slides along, its axis at a's centre of
// mass, carrying the links beyond it rigidly).
struct TMassFactor::TBodyFrame {
  btMatrix3x3 toLocal;  // world to the body's frame
  btVector3 centre;     // world
};

namespace {

btMatrix3x3 WorldInertia(const btMatrix3x3& toLocal, const btVector3& inertia) {
  return toLocal.transpose() * btMatrix3x3::getIdentity().scaled(inertia) * toLocal;
}

// The inverse of a small symmetric positive-definite matrix through its Cholesky factor, by plain
// loops: Eigen's general solvers cost more than the arithmetic at 1 to 6 dofs.
template <typename TIn, typename TOut>
void InvertPositive(const TIn& matrix, TOut& inverse) {
  constexpr int kMost = 6;
  const int n = int(matrix.rows());
  btScalar lower[kMost][kMost], lowerInverse[kMost][kMost];  // [row][column]
  for (int j = 0; j < n; ++j) {
    btScalar diagonal = matrix(j, j);
    for (int k = 0; k < j; ++k) diagonal -= lower[j][k] * lower[j][k];
    lower[j][j] = std::sqrt(diagonal);
    const btScalar reciprocal = 1 / lower[j][j];
    for (int i = j + 1; i < n; ++i) {
      btScalar sum = matrix(i, j);
      for (int k = 0; k < j; ++k) sum -= lower[i][k] * lower[j][k];
      lower[i][j] = sum * reciprocal;
    }
  }
  // L^-1 by forward substitution, column by column; then M^-1 = L^-T L^-1.
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) lowerInverse[i][j] = 0;
    for (int i = j; i < n; ++i) {
      btScalar sum = i == j ? 1 : 0;
      for (int k = j; k < i; ++k) sum -= lower[i][k] * lowerInverse[k][j];
      lowerInverse[i][j] = sum / lower[i][i];
    }
  }
  inverse.resize(n, n);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) {
      btScalar sum = 0;
      for (int k = i; k < n; ++k) sum += lowerInverse[k][i] * lowerInverse[k][j];
      inverse(i, j) = sum;
      inverse(j, i) = sum;
    }
}

}  // namespace

void TMassFactor::Factor(const btMultiBody& body) {
  const int links = body.getNumLinks();
  thread_local std::vector<TBodyFrame> frames;
  frames.resize(size_t(links) + 1);
  frames[0].toLocal = btMatrix3x3(body.getWorldToBaseRot());
  frames[0].centre = body.getBasePos();
  // Whether every link hangs off a free base, so that M is an arrow.
  bool arrow = !body.hasFixedBase();
  for (int i = 0; i < links; ++i) {
    const btMultibodyLink& link = body.getLink(i);
    const TBodyFrame& parent = frames[size_t(link.m_parent + 1)];
    frames[size_t(i) + 1].toLocal = btMatrix3x3(link.m_cachedRotParentToThis) * parent.toLocal;
    frames[size_t(i) + 1].centre = parent.centre + frames[size_t(i) + 1].toLocal.transpose() * link.m_cachedRVector;
    arrow = arrow && link.m_parent == -1;
  }
  if (arrow)
    FactorArrow(body, frames);
  else
    FactorDense(body, frames);
}

void TMassFactor::FactorArrow(const btMultiBody& body, const std::vector<TBodyFrame>& frames) {
  const int links = body.getNumLinks();
  const int dofs = 6 + body.getNumDofs();
  // The base's block: each body moves with the base as one rigid body, its centre at r from the
  // base's. Angular rows first: a turn about e_k moves the centre by e_k x r.
  TBase base = TBase::Zero();
  for (int b = -1; b < links; ++b) {
    const TBodyFrame& self = frames[size_t(b + 1)];
    const btScalar mass = b < 0 ? body.getBaseMass() : body.getLink(b).m_mass;
    const btMatrix3x3 inertia =
        WorldInertia(self.toLocal, b < 0 ? body.getBaseInertia() : body.getLink(b).m_inertiaLocal);
    const btVector3 r = self.centre - frames[0].centre;
    const btScalar r2 = r.length2();
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) base(i, j) += inertia[i][j] + mass * ((i == j ? r2 : 0) - r[i] * r[j]);
      btVector3 axis(0, 0, 0);
      axis[i] = 1;
      const btVector3 moved = mass * axis.cross(r);
      for (int j = 0; j < 3; ++j) {
        base(i, 3 + j) += moved[j];
        base(3 + j, i) += moved[j];
      }
      base(3 + i, 3 + i) += mass;
    }
  }

  // Each link's own block and its coupling to the base. A link's dof d turns it at w_d about its
  // centre and moves the centre at u_d; the base's angular dof k moves the centre at e_k x r.
  FLinks.resize(size_t(links));
  for (int b = 0; b < links; ++b) {
    const btMultibodyLink& link = body.getLink(b);
    const TBodyFrame& self = frames[size_t(b) + 1];
    TLinkBlocks& blocks = FLinks[size_t(b)];
    const int n = link.m_dofCount;
    blocks.first = 6 + link.m_dofOffset;
    blocks.own.resize(n, n);
    blocks.coupling.resize(n, 6);
    if (n == 0) continue;  // welded to the base: in its block only
    const btScalar mass = link.m_mass;
    const btMatrix3x3 inertia = WorldInertia(self.toLocal, link.m_inertiaLocal);
    const btMatrix3x3 toWorld = self.toLocal.transpose();
    const btVector3 r = self.centre - frames[0].centre;
    btVector3 angular[6], linear[6], momentum[6];
    for (int d = 0; d < n; ++d) {
      angular[d] = toWorld * link.getAxisTop(d);
      linear[d] = toWorld * link.getAxisBottom(d);
      momentum[d] = inertia * angular[d];
      const btVector3 turning = mass * r.cross(linear[d]) + momentum[d];
      for (int k = 0; k < 3; ++k) {
        blocks.coupling(d, k) = turning[k];
        blocks.coupling(d, 3 + k) = mass * linear[d][k];
      }
      for (int e = 0; e <= d; ++e) {
        const btScalar entry = mass * linear[d].dot(linear[e]) + momentum[d].dot(angular[e]);
        blocks.own(d, e) = entry;
        blocks.own(e, d) = entry;
      }
    }
  }

  // S = A - sum B^T D^-1 B, the links' blocks left as D^-1 and D^-1 B.
  TBase schur = base;
  TSquare ownInverse;
  for (TLinkBlocks& blocks : FLinks) {
    if (blocks.own.rows() == 0) continue;
    InvertPositive(blocks.own, ownInverse);
    blocks.own = ownInverse;
    const TByBase solved = blocks.own * blocks.coupling;
    schur.noalias() -= blocks.coupling.transpose() * solved;
    blocks.coupling = solved;
  }
  TBase schurInverse;
  InvertPositive(schur, schurInverse);

  FInverse.resize(dofs, dofs);
  FInverse.topLeftCorner<6, 6>() = schurInverse;
  for (TLinkBlocks& blocks : FLinks) {
    const int n = int(blocks.own.rows());
    if (n == 0) continue;
    blocks.withBase.noalias() = blocks.coupling * schurInverse;
    FInverse.block(blocks.first, 0, n, 6) = -blocks.withBase;
    FInverse.block(0, blocks.first, 6, n) = -blocks.withBase.transpose();
  }
  for (const TLinkBlocks& row : FLinks) {
    const int n = int(row.own.rows());
    if (n == 0) continue;
    for (const TLinkBlocks& column : FLinks) {
      const int m = int(column.own.rows());
      if (m == 0) continue;
      FInverse.block(row.first, column.first, n, m).noalias() = row.withBase * column.coupling.transpose();
    }
    FInverse.block(row.first, row.first, n, n) += row.own;
  }
}

void TMassFactor::FactorDense(const btMultiBody& body, const std::vector<TBodyFrame>& frames) {
  const int links = body.getNumLinks();
  const int dofs = 6 + body.getNumDofs();
  const bool fixed = body.hasFixedBase();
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
    const btMatrix3x3 world =
        WorldInertia(self.toLocal, b < 0 ? body.getBaseInertia() : body.getLink(b).m_inertiaLocal);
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
