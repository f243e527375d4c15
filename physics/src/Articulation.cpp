// Jointed bodies as reduced-coordinate articulations (btMultiBody).
//
// Each tree of dynamic bodies joined by ball and hinge joints becomes one btMultiBody: the body
// that is nobody's child is the floating base, or, when the tree is joined to a static body or to
// the world, a fixed base stands in for that anchor. A link's frame is its body's engine frame: the
// body's axes at its centre of mass.
#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <queue>
#include <set>

#include "World.h"
#include "base/Errors.h"

namespace vxphys {
namespace {

// A link far lighter than its articulation (a caster under a chassis) cannot take rigid contacts
// at a few solver iterations: its contacts would push the heavy base through the joint. Such links
// get compliant contacts, a spring of this natural frequency for the articulation's whole mass.
constexpr btScalar kLightLinkRatio = btScalar(0.01);
constexpr btScalar kContactStiffnessPerMass = 650;  // (rad/s)^2: about 4 Hz
constexpr btScalar kContactDampingPerMass = 39;     // 1/s: damping ratio about 0.76

// An articulation sleeps after this long with the sum of the squares of its velocities (the base's
// and every joint's) below kSleepMotion. At rest a braked robot's sum is about 1e-14; a slower
// motion than speeds of 0.01 for 2 s is rest to the eye, and to any sensor's resolution.
constexpr btScalar kSleepMotion = btScalar(1e-4);
constexpr btScalar kSleepTimeout = 2;

struct TTreeLink {
  NewtonBody* body;
  NewtonJoint* joint;  // joins it to its parent link
  int parent;          // link index, -1 for the base
};

bool Live(const NewtonJoint& j) { return !j.detached; }

btQuaternion Rotation(const btMatrix3x3& m) {
  btQuaternion q;
  m.getRotation(q);
  return q;
}

void Dissolve(NewtonWorld& world) {
  for (auto& joint : world.joints) {
    if (!joint->articulation) continue;
    if (joint->kind == NewtonJoint::TKind::hinge) joint->angleOffset = HingeAngle(*joint);
    if (joint->driveInWorld) world.dynamics.removeMultiBodyConstraint(joint->drive.get());
    joint->drive.reset();
    joint->driveInWorld = false;
    joint->locked = false;
    if (joint->bearing) world.dynamics.removeMultiBodyConstraint(joint->bearing.get());
    joint->bearing.reset();
    joint->articulation = nullptr;
    joint->link = -1;
  }
  for (auto& a : world.articulations) {
    std::vector<std::pair<NewtonBody*, TBodyState>> states;
    if (a->base) states.emplace_back(a->base, ReadState(*a->base));
    for (NewtonBody* body : a->links) states.emplace_back(body, ReadState(*body));
    for (auto& collider : a->colliders) world.dynamics.removeCollisionObject(collider.get());
    world.dynamics.removeMultiBody(a->multiBody.get());
    for (auto& [body, state] : states) MakeRigid(*body, state);
  }
  world.articulations.clear();
}

void Attach(NewtonWorld& world, TArticulation& a, btMultiBodyLinkCollider* collider, NewtonBody& body, int link) {
  collider->setCollisionShape(body.EngineShape());
  collider->setUserPointer(&body);
  if (body.mass < kLightLinkRatio * a.totalMass)
    collider->setContactStiffnessAndDamping(kContactStiffnessPerMass * a.totalMass,
                                            kContactDampingPerMass * a.totalMass);
  world.dynamics.addCollisionObject(collider, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  body.articulation = &a;
  body.link = link;
}

// The anchor pose of a tree joined to a static body or to the world through joint j.
btTransform AnchorPose(const NewtonJoint& j, const NewtonBody& dynamicEnd) {
  const NewtonBody* anchor = j.child == &dynamicEnd ? j.parent : j.child;
  return anchor ? BodyPose(*anchor) : btTransform::getIdentity();
}

// The articulation's multibody, placed at its base's pose, without links set up yet.
std::unique_ptr<TArticulation> NewArticulation(NewtonBody* root, bool fixedBase, const btTransform& basePose,
                                               const std::vector<TTreeLink>& links) {
  auto a = std::make_unique<TArticulation>();
  a->base = fixedBase ? nullptr : root;
  for (const auto& l : links) a->totalMass += l.body->mass;
  if (root && !fixedBase) a->totalMass += root->mass;
  bool canSleep = true;
  for (const auto& l : links) canSleep = canSleep && l.body->autoFreeze;
  if (a->base) canSleep = canSleep && a->base->autoFreeze;

  const btVector3 baseInertia = fixedBase ? btVector3(1, 1, 1) : btVector3(root->Ixx, root->Iyy, root->Izz);
  a->multiBody =
      std::make_unique<btMultiBody>(int(links.size()), fixedBase ? 1 : root->mass, baseInertia, fixedBase, canSleep);
  a->multiBody->setBaseWorldTransform(basePose);
  a->multiBody->setSleepThreshold(kSleepMotion);
  a->multiBody->setSleepTimeout(kSleepTimeout);
  return a;
}

// Each link on its joint, at the poses the bodies had; the joints learn where they sit.
void SetUpLinks(TArticulation& a, const btTransform& basePose, const std::vector<TTreeLink>& links,
                const std::map<NewtonBody*, TBodyState>& states) {
  btMultiBody& mb = *a.multiBody;
  auto poseOf = [&](int link) { return link < 0 ? basePose : states.at(links[size_t(link)].body).pose; };
  for (size_t i = 0; i < links.size(); ++i) {
    const TTreeLink& l = links[i];
    NewtonJoint& j = *l.joint;
    const bool forward = j.child == l.body;
    const btTransform self = states.at(l.body).pose;
    const btTransform parent = poseOf(l.parent);
    // Pivots are kept in the bodies' frames; links are at their centres of mass. A fixed base is
    // at its anchor's frame.
    const NewtonBody* parentBody = l.parent >= 0 ? links[size_t(l.parent)].body : a.base;
    const btVector3 parentCentre = parentBody ? parentBody->centreOfMass : btVector3(0, 0, 0);
    const btVector3 pivotInSelf = (forward ? j.pivotInChild : j.pivotInParent) - l.body->centreOfMass;
    const btVector3 pivotInParent = (forward ? j.pivotInParent : j.pivotInChild) - parentCentre;
    const btQuaternion parentToSelf = Rotation(self.getBasis().transpose() * parent.getBasis());
    const btVector3 inertia(l.body->Ixx, l.body->Iyy, l.body->Izz);
    if (j.kind == NewtonJoint::TKind::hinge) {
      const btVector3 axis = (forward ? j.pinInChild : j.pinInParent).normalized();
      mb.setupRevolute(int(i), l.body->mass, inertia, l.parent, parentToSelf, axis, pivotInParent, -pivotInSelf, true);
    } else {
      mb.setupSpherical(int(i), l.body->mass, inertia, l.parent, parentToSelf, pivotInParent, -pivotInSelf, true);
    }
    j.articulation = &a;
    j.link = int(i);
    j.sign = forward ? 1 : -1;
    a.links.push_back(l.body);
  }
  mb.finalizeMultiDof();
  mb.setLinearDamping(0);
  mb.setAngularDamping(0);
  mb.setHasSelfCollision(false);
}

// The base's velocities as they were, each joint's from its bodies' relative angular velocity.
void CarryOverVelocities(btMultiBody& mb, NewtonBody* root, bool fixedBase, const std::vector<TTreeLink>& links,
                         const std::map<NewtonBody*, TBodyState>& states) {
  if (!fixedBase) {
    mb.setBaseVel(states.at(root).velocity);
    mb.setBaseOmega(states.at(root).omega);
  }
  for (size_t i = 0; i < links.size(); ++i) {
    const TTreeLink& l = links[i];
    const btVector3 parentOmega = l.parent < 0 ? (fixedBase ? btVector3(0, 0, 0) : states.at(root).omega)
                                               : states.at(links[size_t(l.parent)].body).omega;
    const btTransform& self = states.at(l.body).pose;
    const btVector3 relative = self.getBasis().transpose() * (states.at(l.body).omega - parentOmega);
    if (l.joint->kind == NewtonJoint::TKind::hinge) {
      mb.setJointVel(int(i), relative.dot(mb.getLink(int(i)).getAxisTop(0)));
    } else {
      btScalar qdot[3] = {relative.x(), relative.y(), relative.z()};
      mb.setJointVelMultiDof(int(i), qdot);
    }
  }
}

// A collider for the base (unless it is fixed) and for every link, each with its body's shape.
void AddColliders(NewtonWorld& world, TArticulation& a, NewtonBody* root, bool fixedBase,
                  const std::vector<TTreeLink>& links) {
  btMultiBody& mb = *a.multiBody;
  if (!fixedBase) {
    a.colliders.push_back(std::make_unique<btMultiBodyLinkCollider>(&mb, -1));
    mb.setBaseCollider(a.colliders.back().get());
    Attach(world, a, a.colliders.back().get(), *root, -1);
  }
  for (size_t i = 0; i < links.size(); ++i) {
    a.colliders.push_back(std::make_unique<btMultiBodyLinkCollider>(&mb, int(i)));
    mb.getLink(int(i)).m_collider = a.colliders.back().get();
    Attach(world, a, a.colliders.back().get(), *links[i].body, int(i));
  }
  RefreshArticulationColliders(a);
}

// A hinge's drive, engaged later by its callback; a ball joint's bearing friction.
void AddJointMotors(NewtonWorld& world, TArticulation& a, const std::vector<TTreeLink>& links) {
  for (const auto& l : links) {
    if (l.joint->kind == NewtonJoint::TKind::hinge)
      l.joint->drive =
          std::make_unique<TFactoredDrive>(a.multiBody.get(), l.joint->link, TFactorSource{&world.dynamics, &a.factor});
    else
      UpdateBearing(*l.joint);
  }
}

void Build(NewtonWorld& world, NewtonBody* root, NewtonJoint* anchorJoint, const std::vector<TTreeLink>& links,
           const std::map<NewtonBody*, TBodyState>& states) {
  const bool fixedBase = anchorJoint != nullptr;
  const btTransform basePose =
      fixedBase ? AnchorPose(*anchorJoint, *links.front().body) : root->ToEngine(states.at(root).pose);
  std::unique_ptr<TArticulation> a = NewArticulation(root, fixedBase, basePose, links);
  SetUpLinks(*a, basePose, links, states);
  CarryOverVelocities(*a->multiBody, root, fixedBase, links, states);
  world.dynamics.addMultiBody(a->multiBody.get());
  AddColliders(world, *a, root, fixedBase, links);
  AddJointMotors(world, *a, links);
  world.articulations.push_back(std::move(a));
}

// The joints between dynamic bodies (edges) and those that anchor a dynamic body to a static one
// or to the world (anchors), by body, in creation order.
struct TJointGraph {
  std::map<NewtonBody*, std::vector<NewtonJoint*>> edges;
  std::map<NewtonBody*, std::vector<NewtonJoint*>> anchors;
};

TJointGraph CollectJointGraph(const NewtonWorld& world) {
  TJointGraph graph;
  for (auto& joint : world.joints) {
    if (!Live(*joint)) continue;
    NewtonBody* c = joint->child;
    NewtonBody* p = joint->parent;
    const bool cd = c->IsDynamic(), pd = p && p->IsDynamic();
    if (cd && pd) {
      graph.edges[c].push_back(joint.get());
      graph.edges[p].push_back(joint.get());
    } else if (cd || pd) {
      graph.anchors[cd ? c : p].push_back(joint.get());
    }
  }
  return graph;
}

// The bodies joined to start, directly or through others, in creation order.
std::vector<NewtonBody*> CollectComponent(const NewtonWorld& world, NewtonBody* start, TJointGraph& graph,
                                          std::set<NewtonBody*>& visited) {
  std::vector<NewtonBody*> component;
  std::queue<NewtonBody*> frontier;
  frontier.push(start);
  visited.insert(start);
  while (!frontier.empty()) {
    NewtonBody* b = frontier.front();
    frontier.pop();
    component.push_back(b);
    for (NewtonJoint* j : graph.edges[b]) {
      NewtonBody* other = j->child == b ? j->parent : j->child;
      if (visited.insert(other).second) frontier.push(other);
    }
  }
  std::sort(component.begin(), component.end(), [&](NewtonBody* x, NewtonBody* y) {
    auto index = [&](NewtonBody* b) {
      return std::find_if(world.bodies.begin(), world.bodies.end(), [&](auto& o) { return o.get() == b; });
    };
    return index(x) < index(y);
  });
  return component;
}

// The root: the anchored body, else the first body that is nobody's child.
std::pair<NewtonBody*, NewtonJoint*> ChooseRoot(const std::vector<NewtonBody*>& component, TJointGraph& graph) {
  for (NewtonBody* b : component)
    if (graph.anchors.count(b)) return {b, graph.anchors[b].front()};
  for (NewtonBody* b : component) {
    const auto& joints = graph.edges[b];
    if (std::none_of(joints.begin(), joints.end(), [&](NewtonJoint* j) { return j->child == b; })) return {b, nullptr};
  }
  return {component.front(), nullptr};
}

// Breadth first from the root: parents get lower link indices than their children. A joint that
// would close a loop is left out.
std::vector<TTreeLink> OrderLinks(NewtonBody* root, NewtonJoint* anchorJoint, TJointGraph& graph) {
  std::vector<TTreeLink> links;
  std::map<NewtonBody*, int> linkOf;
  std::set<NewtonBody*> placed{root};
  if (anchorJoint) {
    links.push_back({root, anchorJoint, -1});
    linkOf[root] = 0;
  } else {
    linkOf[root] = -1;
  }
  std::queue<NewtonBody*> order;
  order.push(root);
  std::set<NewtonJoint*> used;
  while (!order.empty()) {
    NewtonBody* b = order.front();
    order.pop();
    for (NewtonJoint* j : graph.edges[b]) {
      NewtonBody* other = j->child == b ? j->parent : j->child;
      if (used.count(j) || placed.count(other)) continue;
      used.insert(j);
      placed.insert(other);
      linkOf[other] = int(links.size());
      links.push_back({other, j, linkOf[b]});
      order.push(other);
    }
  }
  return links;
}

}  // namespace

void RebuildArticulations(NewtonWorld& world) {
  Dissolve(world);
  TJointGraph graph = CollectJointGraph(world);
  std::set<NewtonBody*> visited;
  for (auto& owned : world.bodies) {
    NewtonBody* start = owned.get();
    if (visited.count(start) || (!graph.edges.count(start) && !graph.anchors.count(start))) continue;
    const std::vector<NewtonBody*> component = CollectComponent(world, start, graph, visited);
    const auto [root, anchorJoint] = ChooseRoot(component, graph);
    std::map<NewtonBody*, TBodyState> states;
    for (NewtonBody* b : component) states[b] = ReadState(*b);
    const std::vector<TTreeLink> links = OrderLinks(root, anchorJoint, graph);
    for (NewtonBody* b : component) RemoveRigid(*b);
    Build(world, root, anchorJoint, links, states);
  }
}

void CheckNoLoop(const NewtonWorld& world, const NewtonBody* child, const NewtonBody* parent) {
  if (child == parent) throw vorlix::Exception("a joint needs two different bodies");
  // Static bodies and the world are one node: a tree may hang from it at one point only.
  std::map<const NewtonBody*, const NewtonBody*> up;
  auto node = [](const NewtonBody* b) { return b && b->IsDynamic() ? b : nullptr; };
  std::function<const NewtonBody*(const NewtonBody*)> find = [&](const NewtonBody* b) {
    auto it = up.find(b);
    if (it == up.end() || it->second == b) return b;
    return it->second = find(it->second);
  };
  for (const auto& joint : world.joints) {
    if (!Live(*joint)) continue;
    const NewtonBody* a = find(node(joint->child));
    const NewtonBody* b = find(node(joint->parent));
    if (a != b) up[a] = b;
  }
  if (find(node(child)) == find(node(parent)))
    throw vorlix::Exception("the joint would close a loop of joints, which the engine cannot simulate");
}

btTransform LinkPose(const TArticulation& a, int link) {
  if (link < 0) return a.multiBody->getBaseWorldTransform();
  return a.multiBody->getLink(link).m_collider->getWorldTransform();
}

void LinkVelocity(const TArticulation& a, int link, btVector3& velocity, btVector3& omega) {
  const btMultiBody& mb = *a.multiBody;
  if (link < 0) {
    velocity = mb.getBaseVel();
    omega = mb.getBaseOmega();
    return;
  }
  std::vector<btVector3> omegas(size_t(mb.getNumLinks()) + 1), velocities(size_t(mb.getNumLinks()) + 1);
  mb.compTreeLinkVelocities(omegas.data(), velocities.data());
  omega = mb.localDirToWorld(link, omegas[size_t(link) + 1]);
  velocity = mb.localDirToWorld(link, velocities[size_t(link) + 1]);
}

void SetLinkOmega(TArticulation& a, int link, const btVector3& omega) {
  btMultiBody& mb = *a.multiBody;
  if (link < 0) {
    mb.setBaseOmega(omega);
    WakeIfMoving(a);
    return;
  }
  btVector3 parentVelocity, parentOmega;
  LinkVelocity(a, mb.getParent(link), parentVelocity, parentOmega);
  const btVector3 relative = omega - parentOmega;
  if (mb.getLink(link).m_jointType == btMultibodyLink::eRevolute) {
    // Only the turn about the axle can change: the rest follows from the parent.
    mb.setJointVel(link, relative.dot(mb.localDirToWorld(link, mb.getLink(link).getAxisTop(0))));
  } else {
    const btVector3 local = mb.worldDirToLocal(link, relative);
    btScalar qdot[3] = {local.x(), local.y(), local.z()};
    mb.setJointVelMultiDof(link, qdot);
  }
  WakeIfMoving(a);
}

void SetLinkVelocity(TArticulation& a, int link, const btVector3& velocity) {
  if (!a.base) return;  // a fixed tree's links move only by turning about their joints
  btVector3 current, omega;
  LinkVelocity(a, link, current, omega);
  a.multiBody->setBaseVel(a.multiBody->getBaseVel() + velocity - current);
  WakeIfMoving(a);
}

void PlaceArticulation(TArticulation& a, int link, const btTransform& pose) {
  btMultiBody& mb = *a.multiBody;
  const btTransform base = mb.getBaseWorldTransform();
  mb.setBaseWorldTransform(pose * LinkPose(a, link).inverse() * base);
  if (a.base) a.base->restReported = false;
  for (NewtonBody* body : a.links) body->restReported = false;
  RefreshArticulationColliders(a);
  WakeArticulation(a);
}

// Bullet decides whether an articulation moves in a step by its colliders' island state, not by the
// multibody's own flag: a multibody asleep whose island a moving body joined is stepped, and one
// whose flag alone was raised is left where it stands (its velocities zeroed) for one more step.
bool ArticulationAwake(const TArticulation& a) {
  for (const auto& collider : a.colliders)
    if (collider->getActivationState() != ISLAND_SLEEPING) return true;
  return a.colliders.empty() && a.multiBody->isAwake();
}

void WakeArticulation(TArticulation& a) {
  a.multiBody->wakeUp();
  for (auto& collider : a.colliders) collider->activate(true);
}

void KeepAwake(TArticulation& a) {
  if (!a.multiBody->isAwake() || !ArticulationAwake(a)) WakeArticulation(a);
}

// A velocity given again at every frame (a braked robot's wheels get their zero spin at each frame
// of the window) must neither wake a robot at rest nor keep restarting its count of time at rest.
void WakeIfMoving(TArticulation& a) {
  const btMultiBody& mb = *a.multiBody;
  btScalar motion = 0;
  for (int i = 0; i < 6 + mb.getNumDofs(); ++i) motion += mb.getVelocityVector()[i] * mb.getVelocityVector()[i];
  if (motion >= kSleepMotion) KeepAwake(a);
}

void RefreshArticulationColliders(TArticulation& a) {
  btAlignedObjectArray<btQuaternion> rotations;
  btAlignedObjectArray<btVector3> origins;
  a.multiBody->forwardKinematics(rotations, origins);
  a.multiBody->updateCollisionObjectWorldTransforms(rotations, origins);
  for (auto& collider : a.colliders) {
    auto* body = static_cast<NewtonBody*>(collider->getUserPointer());
    body->world->dynamics.updateSingleAabb(collider.get());
  }
}

void UpdateLinkMass(TArticulation& a, int link, const NewtonBody& body) {
  const btVector3 inertia(body.Ixx, body.Iyy, body.Izz);
  if (link < 0) {
    a.multiBody->setBaseMass(body.mass);
    a.multiBody->setBaseInertia(inertia);
  } else {
    a.multiBody->getLink(link).m_mass = body.mass;
    a.multiBody->getLink(link).m_inertiaLocal = inertia;
  }
}

void UpdateBearing(NewtonJoint& ball) {
  btMultiBodyDynamicsWorld& dynamics = ball.world->dynamics;
  if (ball.bearing) dynamics.removeMultiBodyConstraint(ball.bearing.get());
  ball.bearing.reset();
  if (!ball.articulation || !(ball.bearingFriction > 0)) return;
  // A motor aiming at no relative turn, without a position target, whose impulse is bounded by the
  // friction torque over the step (set before each step): Coulomb friction about each joint axis.
  ball.bearing = std::make_unique<TFactoredBearing>(ball.articulation->multiBody.get(), ball.link,
                                                    TFactorSource{&ball.world->dynamics, &ball.articulation->factor});
  ball.bearing->setPositionTarget(btQuaternion::getIdentity(), 0);
  ball.bearing->setVelocityTarget(btVector3(0, 0, 0), 1);
  dynamics.addMultiBodyConstraint(ball.bearing.get());
}

btScalar HingeAngle(const NewtonJoint& hinge) {
  if (!hinge.articulation) return hinge.angleOffset;
  return hinge.angleOffset + hinge.sign * hinge.articulation->multiBody->getJointPos(hinge.link);
}

btScalar HingeOmega(const NewtonJoint& hinge) {
  if (!hinge.articulation) return 0;
  return hinge.sign * hinge.articulation->multiBody->getJointVel(hinge.link);
}

}  // namespace vxphys
