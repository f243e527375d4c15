/*
 * Turns the bodies of a world model into Newton rigid bodies and hands the engine the contact
 * values of their material groups. Both creators build a collision shape from the scene object,
 * make a body of it, keep the object as the body's user data and place it at the object's absolute
 * matrix. A moving body also gets mass, inertia and callbacks, through which its motion flows back
 * into the scene object. Bodies hold plain pointers to their objects, so the scene has to outlive
 * them. Group names become ids through TMaterialGroups, whose map belongs to its caller.
 */
#include "WorldBodies.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "SceneObjectClasses.h"
#include "base/Errors.h"
#include "physics/Newton.h"
#include "robot/BodyCallbacks.h"
#include "scene/GLFreeForm.h"
#include "scene/GLGeomObjects.h"
#include "scene/GLObjects.h"

namespace {

// Rotation of 90 degrees about Z: the engine's cylinder axis (local X) stands up along Y.
constexpr float kUpright[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Joins the vertices of all parts into one contiguous list, in the mesh's own coordinates, because
// the hull builder takes a single array.
std::vector<glm::vec3> MeshPoints(const TGLFreeForm& mesh) {
  std::vector<glm::vec3> points;
  for (const TMeshObject& part : mesh.MeshObjects())
    points.insert(points.end(), part.Vertices().begin(), part.Vertices().end());
  return points;
}

// A static mesh collides as its triangles, so that a bay or a tunnel is as hollow as it looks.
NewtonCollision* CreateTriangleCollision(NewtonWorld* world, const TGLFreeForm& mesh) {
  NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
  NewtonTreeCollisionBeginBuild(tree);
  for (const TMeshObject& part : mesh.MeshObjects()) {
    for (const glm::uvec3& face : part.Faces()) {
      const glm::vec3 corners[3] = {part.Vertices()[face.x], part.Vertices()[face.y], part.Vertices()[face.z]};
      // The corners are copied side by side, so the stride from one to the next is a whole
      // glm::vec3.
      NewtonTreeCollisionAddFace(tree, 3, &corners[0].x, sizeof(glm::vec3), 0);
    }
  }
  NewtonTreeCollisionEndBuild(tree, 1);
  return tree;
}

// The casts rely on body.shape matching the object's class, as ShapeOf decides it when the world
// is read. The caller owns the returned collision and has to release it.
NewtonCollision* CreateShape(NewtonWorld* world, const TBodyModel& body) {
  const TGLBaseSceneObject& object = *body.object;
  switch (body.shape) {
    case TBodyShape::kBox: {
      const auto& cube = static_cast<const TGLCube&>(object);
      return NewtonCreateBox(world, cube.CubeWidth(), cube.CubeHeight(), cube.CubeDepth(), nullptr);
    }
    case TBodyShape::kSphere: {
      const float radius = static_cast<const TGLSphere&>(object).Radius();
      return NewtonCreateSphere(world, radius, radius, radius, nullptr);
    }
    case TBodyShape::kCylinder: {
      const auto& cylinder = static_cast<const TGLCylinder&>(object);
      return NewtonCreateCylinder(world, cylinder.TopRadius(), cylinder.Height(), kUpright);
    }
    case TBodyShape::kMesh: {
      const auto& mesh = static_cast<const TGLFreeForm&>(object);
      // Only a static body can use the triangle tree. A moving mesh collides as its convex hull,
      // which fills in any hollow.
      if (body.isStatic) return CreateTriangleCollision(world, mesh);
      const std::vector<glm::vec3> points = MeshPoints(mesh);
      NewtonCollision* hull =
          NewtonCreateConvexHull(world, int(points.size()), &points[0].x, sizeof(glm::vec3), nullptr);
      if (!hull) throw vorlix::Exception(body.name + ": its mesh encloses no volume, so it cannot move as a body");
      return hull;
    }
  }
  VX_ASSERT(false);
  return nullptr;
}

// Principal moments of the shape filled with mass, about the object's own axes through its origin
// (a body's origin is its centre of mass). A mesh counts as the box of its vertices around it.
glm::vec3 ShapeInertia(const TBodyModel& body) {
  const double m = body.mass;
  // Each moment takes the two extents across its axis: mass 12 with w 1, h 2, d 3 gives (13, 10,
  // 5).
  const auto box = [m](double w, double h, double d) {
    return glm::vec3(float(m * (h * h + d * d) / 12), float(m * (w * w + d * d) / 12), float(m * (w * w + h * h) / 12));
  };
  const TGLBaseSceneObject& object = *body.object;
  switch (body.shape) {
    case TBodyShape::kBox: {
      const auto& cube = static_cast<const TGLCube&>(object);
      return box(cube.CubeWidth(), cube.CubeHeight(), cube.CubeDepth());
    }
    case TBodyShape::kSphere: {
      const double r = static_cast<const TGLSphere&>(object).Radius();
      // Two fifths of m * r * r about every axis: mass 10 and radius 0.5 give 1.
      return glm::vec3(float(0.4 * m * r * r));
    }
    case TBodyShape::kCylinder: {
      const auto& cylinder = static_cast<const TGLCylinder&>(object);
      const double r = cylinder.TopRadius(), h = cylinder.Height();
      // The cylinder stands along Y, so X and Z share one moment: mass 12, radius 1 and height 3
      // give 12 across and 6 about Y.
      const float across = float(m * (3 * r * r + h * h) / 12);
      return glm::vec3(across, float(m * r * r / 2), across);
    }
    case TBodyShape::kMesh: {
      // The box is centred on the origin, not on the vertices: a mesh spanning x from 0 to 2
      // counts as 4 wide.
      glm::vec3 reach(0.0f);
      for (const glm::vec3& p : MeshPoints(static_cast<const TGLFreeForm&>(object)))
        reach = glm::max(reach, glm::abs(p));
      return box(2 * reach.x, 2 * reach.y, 2 * reach.z);
    }
  }
  return glm::vec3(float(m));
}

// Writes the body's pose into its object's local matrix for an object whose parent is placed away
// from the world's origin (SetBodyTransform serves the others).
void SetBodyTransformInParent(NewtonBody* body, const float* matrix) {
  auto* object = static_cast<TGLBaseSceneObject*>(NewtonBodyGetUserData(body));
  if (!object) return;
  // The engine reports a world pose, so the parent's is divided out: with an unturned parent at x
  // = 10, a body at x = 12 gets a local x of 2.
  const glm::mat4 parent = object->Parent() ? object->Parent()->AbsoluteMatrix() : glm::mat4(1.0f);
  object->SetMatrix(glm::inverse(parent) * glm::make_mat4(matrix));
}

// The comparison is exact, so the slightest offset or turn of the parent counts as placed away.
bool ParentAtOrigin(const TGLBaseSceneObject& object) {
  return !object.Parent() || object.Parent()->AbsoluteMatrix() == glm::mat4(1.0f);
}

}  // namespace

TMaterialGroups::TMaterialGroups(NewtonWorld* world, std::map<std::string, int>& ids) : FWorld(world), FIds(ids) {
  // Entering the default group first makes Id return the engine's own id for it rather than create
  // a new group.
  FIds[std::string(kDefaultGroup)] = NewtonMaterialGetDefaultGroupID(world);
}

int TMaterialGroups::Id(const std::string& name) {
  const auto it = FIds.find(name);
  if (it != FIds.end()) return it->second;
  return FIds[name] = NewtonMaterialCreateGroupID(FWorld);
}

NewtonBody* CreateStaticBody(NewtonWorld* world, const TBodyModel& model, int group) {
  NewtonCollision* shape = CreateShape(world, model);
  NewtonBody* body = NewtonCreateBody(world, shape);
  NewtonBodySetUserData(body, model.object);
  NewtonBodySetMatrix(body, glm::value_ptr(model.object->AbsoluteMatrix()));
  // The body keeps its own reference to the shape, so this gives up only the one CreateShape
  // returned.
  NewtonReleaseCollision(world, shape);
  if (group != NewtonMaterialGetDefaultGroupID(world)) NewtonBodySetMaterialGroupID(body, group);
  return body;
}

NewtonBody* CreateMovingBody(NewtonWorld* world, const TBodyModel& model, int group) {
  NewtonCollision* shape = CreateShape(world, model);
  NewtonBody* body = NewtonCreateBody(world, shape);
  NewtonBodySetUserData(body, model.object);
  NewtonBodySetMatrix(body, glm::value_ptr(model.object->AbsoluteMatrix()));
  // An inertia given in the model wins over the one worked out from shape and mass.
  const glm::vec3 inertia = model.inertia ? *model.inertia : ShapeInertia(model);
  NewtonBodySetMassMatrix(body, model.mass, inertia.x, inertia.y, inertia.z);
  NewtonReleaseCollision(world, shape);
  // The choice is made once, here, from the parent's pose at creation. A parent that is moved away
  // later does not switch the callback.
  NewtonBodySetTransformCallback(body, ParentAtOrigin(*model.object) ? SetBodyTransform : SetBodyTransformInParent);
  NewtonBodySetForceAndTorqueCallback(body, ApplyGravity);
  if (group != NewtonMaterialGetDefaultGroupID(world)) NewtonBodySetMaterialGroupID(body, group);
  return body;
}

void SetContactPairs(NewtonWorld* world, const TWorldModel& model, TMaterialGroups& groups,
                     const std::vector<int>& tyreGroups) {
  const auto ids = [&](const std::string& name) {
    // One name can stand for several ids: with tyreGroups {3, 4}, a contact of "tyre" and
    // "default" sets two pairs, and "tyre" with itself runs through all four combinations. With no
    // tyre groups, such a contact sets nothing.
    return name == kTyreGroup ? tyreGroups : std::vector<int>{groups.Id(name)};
  };
  for (const TContactModel& contact : model.contacts) {
    for (int a : ids(contact.groups[0])) {
      for (int b : ids(contact.groups[1])) {
        NewtonMaterialSetDefaultFriction(world, a, b, contact.staticFriction, contact.kineticFriction);
        NewtonMaterialSetDefaultElasticity(world, a, b, contact.elasticity);
        NewtonMaterialSetDefaultSoftness(world, a, b, contact.softness);
      }
    }
  }
}
