// The tree collision: a static mesh of triangles (Bullet's btBvhTriangleMeshShape), built face by
// face, whose contacts are smoothed where its triangles meet.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "BulletMath.h"
#include "World.h"
#include "base/Errors.h"

using namespace vxphys;

namespace {

// A contact point whose normal was turned is moved to where the convex body reaches deepest along
// the new normal, when that is deeper than the point by more than rounding: for a box lying across
// an edge the point stays (its corners are as deep), but for a round body (a ball, a wheel's tyre)
// the edge's point sits ahead of or behind the point the body stands on, and a rolling body's
// surface there moves into the floor: the solver stopped it as if it were a step.
constexpr btScalar kDeeperThanRounding = btScalar(1e-9);

// Bullet calls this for every contact point it adds where one of the two bodies asks for it (our
// tree bodies do). A convex body meets the mesh's triangles one by one, so a body on a flat floor
// near an edge between two triangles also touches the edge of the neighbour, with a normal that
// leans across that edge: a ball rolled over such a floor hopped at every edge. Bullet's edge
// information turns that normal back to the surface's.
bool SmoothEdgeContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                       const btCollisionObjectWrapper* wrap1, int part1, int index1) {
  // A convex body's contacts with a mesh come with the mesh second (its manifold is made so), which
  // is the side Bullet's adjustment expects.
  if (wrap1->getCollisionObject()->getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE ||
      !wrap0->getCollisionShape()->isConvex())
    return false;
  const btVector3 before = point.m_normalWorldOnB;
  btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
  const btVector3& normal = point.m_normalWorldOnB;
  if (normal == before) return false;
  const auto* convex = static_cast<const btConvexShape*>(wrap0->getCollisionShape());
  const btTransform& shapePose = wrap0->getWorldTransform();  // a compound's child: its own pose
  const btVector3 deepest = shapePose * convex->localGetSupportingVertex(shapePose.getBasis().transpose() * -normal);
  const btScalar deeper = (point.m_positionWorldOnA - deepest).dot(normal);
  if (!(deeper > kDeeperThanRounding)) return false;
  point.m_distance1 -= deeper;  // the same surface, met at the deepest point
  point.m_positionWorldOnA = deepest;
  point.m_positionWorldOnB = deepest - normal * point.m_distance1;
  point.m_localPointA = wrap0->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
  point.m_localPointB = wrap1->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
  return false;  // unused by Bullet
}

// The tree, which no body may be made of while it is being built: its Bullet shape changes.
TTriangleTree& TreeToBuild(NewtonCollision* collision) {
  VX_ASSERT(collision && collision->tree);
  const auto& bodies = collision->world->bodies;
  VX_ASSERT(std::none_of(bodies.begin(), bodies.end(), [&](const auto& b) { return b->collision == collision; }));
  return *collision->tree;
}

struct TVertexKey {
  std::array<btScalar, 3> xyz;
  bool operator==(const TVertexKey& other) const { return xyz == other.xyz; }
};
struct TVertexHash {
  size_t operator()(const TVertexKey& k) const {
    const std::hash<btScalar> h;
    return h(k.xyz[0]) * 73856093u ^ h(k.xyz[1]) * 19349663u ^ h(k.xyz[2]) * 83492791u;
  }
};

// The faces fanned into triangles over shared vertices (equal coordinates are one vertex); faces
// of fewer than three vertices and triangles of no area are left out.
void Triangulate(TTriangleTree& tree) {
  tree.triangles = std::make_unique<btTriangleMesh>();
  tree.vertices.clear();
  std::unordered_map<TVertexKey, int, TVertexHash> indexOf;
  auto index = [&](const btVector3& v) {
    const auto [it, added] = indexOf.try_emplace(TVertexKey{{v.x(), v.y(), v.z()}}, int(tree.vertices.size()));
    if (added) {
      tree.vertices.push_back(v);
      tree.triangles->findOrAddVertex(v, false);
    }
    return it->second;
  };
  for (const TPolygon& face : tree.added)
    for (size_t i = 2; i < face.size(); ++i) {
      if ((face[i - 1] - face[0]).cross(face[i] - face[0]).isZero()) continue;
      tree.triangles->addTriangleIndices(index(face[0]), index(face[i - 1]), index(face[i]));
    }
}

}  // namespace

NewtonCollision* NewtonCreateTreeCollision(NewtonWorld* world, void*) {
  VX_ASSERT(world);
  auto collision = std::make_unique<NewtonCollision>();
  collision->world = world;
  collision->tree = std::make_unique<TTriangleTree>();
  collision->core = std::make_unique<btEmptyShape>();
  NewtonCollision* handle = collision.get();
  world->collisions.push_back(std::move(collision));
  return handle;
}

void NewtonTreeCollisionBeginBuild(NewtonCollision* treeCollision) { TreeToBuild(treeCollision).added.clear(); }

void NewtonTreeCollisionAddFace(NewtonCollision* treeCollision, int vertexCount, const float* vertexPtr,
                                int strideInBytes, int) {
  TTriangleTree& tree = TreeToBuild(treeCollision);
  if (vertexCount < 3) return;
  VX_ASSERT(vertexPtr);
  TPolygon face;
  const auto* bytes = reinterpret_cast<const unsigned char*>(vertexPtr);
  for (int i = 0; i < vertexCount; ++i)
    face.push_back(VectorFrom(reinterpret_cast<const float*>(bytes + size_t(i) * size_t(std::max(strideInBytes, 12)))));
  tree.added.push_back(std::move(face));
}

void NewtonTreeCollisionEndBuild(NewtonCollision* treeCollision, int) {
  TTriangleTree& tree = TreeToBuild(treeCollision);
  Triangulate(tree);
  tree.edges.reset();
  if (tree.triangles->getNumTriangles() == 0) {
    treeCollision->core = std::make_unique<btEmptyShape>();
    tree.triangles.reset();
  } else {
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tree.triangles.get(), true);
    tree.edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.get(), tree.edges.get());  // also hands the map to the shape
    treeCollision->core = std::move(shape);
  }
  treeCollision->faces.clear();
  for (TPolygon& face : tree.added)
    if (face.size() >= 3) treeCollision->faces.push_back(std::move(face));
  tree.added.clear();
}

namespace vxphys {

void SmoothTriangleEdgeContacts() {
  static const bool installed = (gContactAddedCallback = SmoothEdgeContact, true);
  (void)installed;
}

bool HasTriangleEdges(const NewtonCollision& collision) { return collision.tree && collision.tree->edges; }

void TreeAabb(const TTriangleTree& tree, const btTransform& bodyPose, btVector3& min, btVector3& max) {
  min = max = bodyPose.getOrigin();
  for (size_t i = 0; i < tree.vertices.size(); ++i) {
    const btVector3 v = bodyPose * tree.vertices[i];
    if (i == 0) min = max = v;
    min.setMin(v);
    max.setMax(v);
  }
}

}  // namespace vxphys
