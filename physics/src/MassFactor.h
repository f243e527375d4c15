#pragma once
// The inverse of an articulation's joint-space mass matrix, from one factorisation a step.
//
// Bullet finds a row's velocity response (M^-1 J^T) with one articulated-body pass per row: 26 rows
// for the stock robot, 0.88 us each, 40% of a step. The mass matrix of a small tree is cheap to
// build from its bodies' Jacobians (17 dofs for the stock robot: base 6, wheels 2, casters 3 x 3),
// and once inverted every row's response is a product with its Jacobian's few nonzero entries. A
// joint's own rows (a drive, a bearing) have unit Jacobians: their responses are columns.
#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <Eigen/Cholesky>
#include <Eigen/Core>

namespace vxphys {

class TMassFactor {
 public:
  // Builds and inverts the mass matrix at the articulation's pose as Bullet last cached it (its
  // forward dynamics of this step), in Bullet's velocity order: base angular and linear velocity
  // (world frame), then the joints' dofs.
  void Factor(const btMultiBody& body);
  int Dofs() const { return int(FInverse.rows()); }
  // The velocity change of every dof for a unit impulse along the Jacobian (Dofs() entries).
  void Response(const btScalar* jacobian, btScalar* response) const;
  // The velocity change of every dof for a unit impulse on dof j alone.
  const btScalar* Column(int j) const { return FInverse.data() + Eigen::Index(j) * FInverse.rows(); }
  btScalar Inverse(int i, int j) const { return FInverse(i, j); }

  // Whether the factor is that of the world's step numbered solve; Refresh makes it so.
  void Refresh(const btMultiBody& body, unsigned long solve) {
    if (FSolve == solve && FValid) return;
    Factor(body);
    FSolve = solve;
    FValid = true;
  }

 private:
  using TMatrix = Eigen::Matrix<btScalar, Eigen::Dynamic, Eigen::Dynamic>;
  TMatrix FMass, FInverse, FLowerInverse;
  Eigen::Matrix<btScalar, Eigen::Dynamic, 1> FReciprocals;
  Eigen::LLT<TMatrix> FCholesky;
  unsigned long FSolve = 0;
  bool FValid = false;
};

}  // namespace vxphys
