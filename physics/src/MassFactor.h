#pragma once
// The inverse of an articulation's joint-space mass matrix, from one factorisation a step.
//
// Bullet finds a row's velocity response (M^-1 J^T) with one articulated-body pass per row: 26 rows
// for the stock robot, 0.88 us each, 40% of a step. The mass matrix of a small tree is cheap to
// build from its bodies' Jacobians (17 dofs for the stock robot: base 6, wheels 2, casters 3 x 3),
// and once inverted every row's response is a product with its Jacobian's few nonzero entries. A
// joint's own rows (a drive, a bearing) have unit Jacobians: their responses are columns.
//
// When every link hangs off a free base (the stock robot), M is an arrow: the base's 6x6 block A,
// each link's coupling B to the base and its own block D, and no coupling between links. Its
// inverse then comes from the links' small blocks and the base's Schur complement S = A - B^T D^-1 B,
// M^-1 = [[S^-1, -S^-1 B^T D^-1], [-D^-1 B S^-1, D^-1 + D^-1 B S^-1 B^T D^-1]], without a dense
// factor of the whole matrix. Other trees take the dense Cholesky.
#include <BulletDynamics/Featherstone/btMultiBody.h>

#include <Eigen/Cholesky>
#include <Eigen/Core>
#include <vector>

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
  using TBase = Eigen::Matrix<btScalar, 6, 6>;
  // A link's own dofs (6 at most in Bullet's joints) by themselves or by the base's.
  using TSquare = Eigen::Matrix<btScalar, Eigen::Dynamic, Eigen::Dynamic, 0, 6, 6>;
  using TByBase = Eigen::Matrix<btScalar, Eigen::Dynamic, 6, Eigen::RowMajor, 6, 6>;
  struct TLinkBlocks {
    int first = 0;     // its first dof in the velocity order
    TSquare own;       // D, then D^-1
    TByBase coupling;  // B, then D^-1 B
    TByBase withBase;  // D^-1 B S^-1
  };

  struct TBodyFrame;
  void FactorDense(const btMultiBody& body, const std::vector<TBodyFrame>& frames);
  void FactorArrow(const btMultiBody& body, const std::vector<TBodyFrame>& frames);

  TMatrix FMass, FInverse, FLowerInverse;
  std::vector<TLinkBlocks> FLinks;
  Eigen::Matrix<btScalar, Eigen::Dynamic, 1> FReciprocals;
  Eigen::LLT<TMatrix> FCholesky;
  unsigned long FSolve = 0;
  bool FValid = false;
};

}  // namespace vxphys
