#pragma once
// The physics engine's procedural interface: worlds, collision shapes, rigid bodies with callbacks,
// material pairs, ball and hinge joints, ray casts, contacts. Handles are opaque and typed, so a world cannot be passed
// where a body is expected; null means none. Matrices are 16 floats: rows 0 to 2 the local X, Y, Z
// axes, row 3 the position (the OpenGL and GLM layout).
//
// Units: lengths in the world's units (the bench's robot is about 25 across), masses in the same
// units as the inertias built from them, time in seconds of simulated time, angles in radians. The
// engine adds no gravity of its own: a body's weight (mass x 9.81 downward along -Y, as the bench
// applies it) comes from its force callback.
//
// Everything runs on the calling thread; callbacks run inside the call that causes them. Worlds are
// independent of each other: nothing one world sets (material pairs, callbacks) reaches another.
//
// Bad input. Every handle and pointer argument must be valid and not null unless its comment says
// null is allowed; a null one throws vorlix::EAssertionFailed (base/Errors.h) and changes nothing.
// A handle that was destroyed, or one of another world, is not detected: the behaviour is
// undefined. Numbers are not checked unless a comment says how one is treated. A joint that the
// engine cannot build throws vorlix::Exception (see the joint functions).

struct NewtonWorld;
struct NewtonCollision;
struct NewtonBody;
struct NewtonJoint;

// What a hinge's user callback gets, once in every step of NewtonUpdate: it may set m_accel and
// return 1, or return 0 to leave the hinge free for the step. m_accel (rad/s^2) is the acceleration
// of the hinge's relative turn about the pin that the engine brings about within the step: the
// hinge ends the step turning at NewtonHingeGetJointOmega + m_accel x m_timestep. A hinge asked to
// end the step where it is now (within 1e-5 rad) is locked at the angle where that began for as
// long as the callback keeps asking so. m_minFriction and m_maxFriction (torque, force x length;
// they come as +-1e10, unbounded) bound the torque the engine may use for it. m_timestep: the
// length in seconds of the step being taken. An update shorter than the shortest step (1 ms, with
// what earlier short updates carried over) moves nothing: its hinge callbacks still run, with that
// update's own length as m_timestep, and what they set is not used.
struct NewtonHingeSliderUpdateDesc {
  float m_accel;
  float m_minFriction;
  float m_maxFriction;
  float m_timestep;
};

using NewtonApplyForceAndTorque = void (*)(NewtonBody* body);
using NewtonSetTransform = void (*)(NewtonBody* body, const float* matrix);
using NewtonBodyDestructor = void (*)(NewtonBody* body);
// context: what the caller passed to the iterating function, unchanged (it may be null).
using NewtonBodyIterator = void (*)(NewtonBody* body, void* context);
// vertexCount vertices, three packed floats each, in world coordinates, in order around the face;
// context as for NewtonBodyIterator.
using NewtonCollisionIterator = void (*)(NewtonBody* body, int vertexCount, const float* faceVertices, void* context);
using NewtonHingeCallBack = unsigned (*)(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc);
// Asked once for each body whose box a ray crosses, before the ray is tested against its shape:
// 0 skips the body (a robot's range finder leaves out the robot's own bodies so), anything else
// tests it. collision is the body's shape; userData what the caller passed, unchanged.
using NewtonWorldRayPrefilterCallback = unsigned (*)(const NewtonBody* body, const NewtonCollision* collision,
                                                     void* userData);
// Called for each hit nearer than the ray's current end. hitNormal: the unit normal of the surface
// hit, world frame, facing the ray's start. collisionID is always 0 (shapes and faces carry no
// ids). intersectParam: the hit's fraction of the way from p0 to p1. The return value clips the
// ray: intersectParam keeps the nearest hit (later calls get only nearer ones), 1 goes on without
// clipping (every hit is reported), 0 stops the cast at once; a value at or above the current end
// (or NaN) leaves it, one below 0 counts as 0. Hits come in no particular order along the ray.
using NewtonWorldRayFilterCallback = float (*)(const NewtonBody* body, const float* hitNormal, int collisionID,
                                               void* userData, float intersectParam);

// Worlds. The two allocator arguments exist for compatibility and are ignored.
NewtonWorld* NewtonCreate(void* mallocFnt, void* freeFnt);
// The version of the physics: it changes whenever the same drive may end elsewhere (a change of
// the solver, of contacts, of any arithmetic in a step), so that a recording can tell whether
// a replay should reproduce it exactly.
int NewtonWorldGetVersion();
// Frees every body (running destructor callbacks), joint and shape the world still holds. Null:
// nothing happens.
void NewtonDestroy(NewtonWorld* world);
// Advances the world by timestep seconds (0 to 0.01 are the intended steps). Calls the force
// callback of every awake body, every hinge's user callback, then the transform callback of every
// body that moved. Steps shorter than 1 ms are carried over into the next update; a step that is
// not a positive number (0, negative, NaN) counts as 0. Updates longer than 0.01 s are taken in
// equal pieces of at most 0.0105 s, each with its force and hinge callbacks.
void NewtonUpdate(NewtonWorld* world, float timestep);
// Calls callback(body, context) once for every body of the world, in creation order; bodies that
// the callback creates are not visited.
void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback, void* context);
int NewtonWorldGetBodyCount(const NewtonWorld* world);

// Ray casts, for range finders and lidars: the segment from p0 to p1 (three floats each, world
// frame) against every body's shape at its current pose. No hit within the segment returns 1.0f
// (a hit exactly at p1 counts as none). A ray meets a convex shape only where it enters it from
// outside: one that starts inside a box passes out of it unseen. Tree collisions are hit on both
// sides of their faces. Boxes, convex hulls (and ellipsoids, which are hulls), spheres and
// cylinders are met at their exact surfaces, to float rounding (a box's edges sharp, which its
// contacts round by up to 0.04); chamfer cylinders through Bullet's iterative test, within 1e-6 of
// their surface and 2e-5 of its normal. A segment of no length hits nothing. The callbacks run inside the
// call and must not change the world (create or destroy bodies or joints, move bodies, update):
// the behaviour is undefined.
//
// Returns the ray's end as the filter left it: with a filter that returns intersectParam, the
// nearest hit's fraction in [0, 1). filter may be null: the nearest hit is kept, as if it returned
// intersectParam. prefilter may be null: every body is tested. userData goes to both unchanged.
float NewtonWorldRayCast(const NewtonWorld* world, const float* p0, const float* p1,
                         NewtonWorldRayFilterCallback filter, void* userData,
                         NewtonWorldRayPrefilterCallback prefilter);
// count rays at once, a lidar's beams: ray i from starts[3i] to ends[3i]. fractions[i] gets ray i's
// nearest hit fraction as NewtonWorldRayCast with a null filter gives it (1.0f: no hit); normals,
// when not null, 3 x count floats, the unit normal at that hit, world frame, facing the ray's start
// (0, 0, 0 for no hit). prefilter and userData as for NewtonWorldRayCast, except that the batch may
// ask the prefilter about a body once for all its rays (its answer must not depend on the ray), and
// about bodies near the rays that no ray crosses. count <= 0: nothing happens, and the arrays may
// then be null.
void NewtonWorldRayCastBatch(const NewtonWorld* world, int count, const float* starts, const float* ends,
                             NewtonWorldRayPrefilterCallback prefilter, void* userData, float* fractions,
                             float* normals);

// Contacts, for bumpers and touch sensors: where a body touches others, read between updates. The
// points are those of the last update's collision detection (Bullet's persistent manifolds: up to
// four points for each pair of bodies whose shapes are close), each placed again on both bodies at
// their current poses, so that a body moved since (NewtonBodySetMatrix) is seen where it is. A point
// counts as touching while the bodies' surfaces there are at most kNewtonContactTolerance apart
// (or overlap), and when it pushed the bodies apart in the last step, although they may have come
// apart by its end (a body bouncing off a wall); the others are not reported. Bodies joined to each
// other never touch. A pair that came within reach only since the last update has no points yet.
//
// position: the point on body's own surface, world frame. normal: unit, world frame, pointing from
// other toward body (a body resting on the ground gets normals near +Y). other: the body touched.
// context as for NewtonBodyIterator. The callback must not change the world.
inline constexpr float kNewtonContactTolerance = 0.01f;
using NewtonContactIterator = void (*)(const NewtonBody* body, const NewtonBody* other, const float* position,
                                       const float* normal, void* context);
// Calls callback for every touching point of body, pair by pair, in no particular order; callback
// may be null. Returns the number of touching points.
int NewtonBodyForEachContactDo(const NewtonBody* body, NewtonContactIterator callback, void* context);

// Material groups, each world its own. Every contact between a body of group id0 and one of group
// id1 uses the values set for that unordered pair, or the engine's defaults (elasticity 0.4, softness 0.1, friction 0.9
// static and 0.5 kinetic).
int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
int NewtonMaterialCreateGroupID(NewtonWorld* world);
// The restitution of the pair's contacts: 0 no bounce, 1 a bounce that keeps the normal speed.
void NewtonMaterialSetDefaultElasticity(NewtonWorld* world, int id0, int id1, float elasticCoef);
// Stored, not used: every contact is rigid, except those of a light body joined to
// a far heavier one (a caster under a chassis), which the engine makes compliant whatever is set here.
void NewtonMaterialSetDefaultSoftness(NewtonWorld* world, int id0, int id1, float softnessCoef);
// staticFriction is the friction coefficient of the pair's contacts, sliding or not; kineticFriction
// is stored and not used (the solver has one coefficient per contact).
void NewtonMaterialSetDefaultFriction(NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction);
void NewtonBodySetMaterialGroupID(NewtonBody* body, int id);
int NewtonBodyGetMaterialGroupID(const NewtonBody* body);

// Collision shapes; offsetMatrix may be null. The creator holds the shape until it releases it;
// every body made from it holds it too. Negative sizes count by their size.
NewtonCollision* NewtonCreateBox(NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix);
// An ellipsoid where the three radii differ.
NewtonCollision* NewtonCreateSphere(NewtonWorld* world, float radiusX, float radiusY, float radiusZ,
                                    const float* offsetMatrix);
// Along the shape's local X axis.
NewtonCollision* NewtonCreateCylinder(NewtonWorld* world, float radius, float height, const float* offsetMatrix);
// Along local X: a disc of radius (radius - height / 2) swept by a sphere of radius height / 2.
NewtonCollision* NewtonCreateChamferCylinder(NewtonWorld* world, float radius, float height, const float* offsetMatrix);
// The convex hull of count points, strideInBytes apart (at least 12), each three floats. Its vertices
// are input points, unchanged. Null when the points enclose no volume: fewer than four, all equal,
// on one line or in one plane.
NewtonCollision* NewtonCreateConvexHull(NewtonWorld* world, int count, const float* vertexCloud, int strideInBytes,
                                        const float* offsetMatrix);
// A null collision: nothing happens.
void NewtonReleaseCollision(NewtonWorld* world, NewtonCollision* collision);

// Tree collisions: static meshes of faces (a floor, a ramp, a bay, a tunnel), concave as given. A
// body collides with the faces themselves, not with their hull: a box dropped into a U-shaped bay
// rests on its floor between the arms. A body made of a tree is static for good:
// NewtonBodySetMassMatrix changes nothing (its mass stays 0). Build the tree, then make bodies of
// it: building a tree that a body is made of (NewtonTreeCollisionBeginBuild, AddFace or EndBuild)
// throws vorlix::EAssertionFailed and changes nothing; so does handing these functions a collision
// that is not a tree. A tree without faces (before EndBuild, or built of none) has no size and
// collides with nothing; its body's box is the point of the body's origin.
//
// Faces collide on both sides. Where faces meet at an edge, a body rolling over it from one face
// onto the other rolls on smoothly (contacts there get the faces' own normals, not one that leans
// over the edge), when it meets them on their front, the side from which their vertices run
// counter-clockwise; on their back, the contacts hold as well, but such an edge can jolt.
// userCallback is ignored and may be null. The new tree has no faces and is being built.
NewtonCollision* NewtonCreateTreeCollision(NewtonWorld* world, void* userCallback);
// Starts the tree's build again: faces added before are dropped.
void NewtonTreeCollisionBeginBuild(NewtonCollision* treeCollision);
// Adds a flat convex face of vertexCount vertices, in order around it, in the body's frame, three
// floats each, strideInBytes apart (at least 12; less counts as 12). A face of fewer than three
// vertices is left out (vertexPtr may then be null). faceAttribute is accepted and not used: the
// body's material group applies to all its faces.
void NewtonTreeCollisionAddFace(NewtonCollision* treeCollision, int vertexCount, const float* vertexPtr,
                                int strideInBytes, int faceAttribute);
// Makes the mesh of the faces added since the build began: each face is cut into a fan of
// triangles from its first vertex (triangles of no area are left out), vertices of equal
// coordinates are shared, and the faces become the body's outline (NewtonBodyForEachPolygonDo) as
// they were added. optimize is accepted and not used: faces are not merged, and the triangles are
// always sorted into a bounding-volume tree.
void NewtonTreeCollisionEndBuild(NewtonCollision* treeCollision, int optimize);

// Bodies. A new body is static, at the identity matrix, until a mass > 0 is given.
NewtonBody* NewtonCreateBody(NewtonWorld* world, NewtonCollision* collision);
// Runs the body's destructor callback. The body's joints stay valid handles (detached) until
// NewtonDestroyJoint or NewtonDestroy.
void NewtonDestroyBody(NewtonWorld* world, NewtonBody* body);
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);
// Principal moments about the body's centre of mass, along its own axes. A mass
// that is not above 0 makes the body static. A body of a tree collision stays static: nothing
// changes.
void NewtonBodySetMassMatrix(NewtonBody* body, float mass, float Ixx, float Iyy, float Izz);
void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz);
// The centre of mass in the body's frame, (0, 0, 0) unless set: the body turns about it and forces
// act at it, while its matrix and velocity stay those of the body's frame. Set before the body is
// joined to others.
void NewtonBodySetCentreOfMass(NewtonBody* body, const float* centre);
void NewtonBodyGetCentreOfMass(const NewtonBody* body, float* centre);
void NewtonBodySetUserData(NewtonBody* body, void* userData);
void* NewtonBodyGetUserData(const NewtonBody* body);
void NewtonBodySetMatrix(NewtonBody* body, const float* matrix);
void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix);
// Moves the body and every body joined to it, directly or through others, so that their relative
// poses stay. Velocities are unchanged.
void NewtonBodySetMatrixRecursive(NewtonBody* body, const float* matrix);
// Only inside the body's force-and-torque callback: adds a force at the centre of mass (world frame).
void NewtonBodyAddForce(NewtonBody* body, const float* force);
void NewtonBodyAddTorque(NewtonBody* body, const float* torque);
// Angular velocity in world coordinates.
void NewtonBodySetOmega(NewtonBody* body, const float* omega);
void NewtonBodyGetOmega(const NewtonBody* body, float* omega);
// The velocity of the body frame's origin, in world coordinates.
void NewtonBodySetVelocity(NewtonBody* body, const float* velocity);
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
// The world-aligned box of the body's shape at its current pose.
void NewtonBodyGetAABB(const NewtonBody* body, float* p0, float* p1);
// 0: the body never sleeps. 1 (the default): it may sleep while at rest. A body falls asleep after
// about 2 s of rest (moving slower than 0.8 units/s and turning slower than 1 rad/s), together with
// the bodies it rests against that also rest; static bodies it lies on do not keep it awake. A body
// asleep costs an update next to nothing: its force and transform callbacks are not called and the
// solver leaves it out. It wakes when a body that is awake touches it, and on NewtonBodySetMatrix,
// NewtonBodySetVelocity, NewtonBodySetOmega and NewtonBodySetFreezeState(body, 0). Joined bodies
// sleep when the sum of the squares of all their velocities (the joints' too) stays below 1e-4 for
// 2 s and no hinge callback of theirs asks for more than holding its hinge where it stands; asking
// for more wakes them, and so does a velocity or spin given to one of them that moves them (giving
// a braked robot's wheels their zero spin again at every frame does not). A body woken by a touch
// moves from that step on as if it had never slept.
void NewtonBodySetAutoFreeze(NewtonBody* body, int state);
// 1: asleep (static bodies always are), 0: awake.
int NewtonBodyGetSleepingState(const NewtonBody* body);
// 1 puts a dynamic body to sleep at once where it is, its velocities set to 0: a crate placed at
// rest costs nothing from the start. It stays there, even in the air, until it is woken as above.
// 0 wakes it. Nothing happens to a static body, one whose auto-freeze is 0, or one joined to others
// (joined bodies fall asleep together on their own when they all rest).
void NewtonBodySetFreezeState(NewtonBody* body, int state);
void NewtonBodySetForceAndTorqueCallback(NewtonBody* body, NewtonApplyForceAndTorque callback);
void NewtonBodySetDestructorCallback(NewtonBody* body, NewtonBodyDestructor callback);
void NewtonBodySetTransformCallback(NewtonBody* body, NewtonSetTransform callback);
// Calls callback once per face of the body's shape, in world coordinates, with context.
void NewtonBodyForEachPolygonDo(const NewtonBody* body, NewtonCollisionIterator callback, void* context);

// Joints, defined in world coordinates at the bodies' current poses. parent may be null (the
// world). Joined bodies do not collide with each other. Joining a body to itself, or two bodies
// already joined through others (a loop, which the engine cannot simulate), throws
// vorlix::Exception and creates nothing. A zero pin is taken as +Z.
NewtonJoint* NewtonConstraintCreateBall(NewtonWorld* world, const float* pivotPoint, NewtonBody* childBody,
                                        NewtonBody* parentBody);
NewtonJoint* NewtonConstraintCreateHinge(NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                         NewtonBody* childBody, NewtonBody* parentBody);
// Safe also after one of the joint's bodies was destroyed.
void NewtonDestroyJoint(NewtonWorld* world, NewtonJoint* joint);
void NewtonJointSetUserData(NewtonJoint* joint, void* userData);
void* NewtonJointGetUserData(const NewtonJoint* joint);
// Friction in a ball joint's bearing: the joint resists turning with up to maxTorque (torque units,
// force x length) about each of its axes, as the seat of a ball caster does. 0, the default: it
// turns freely. Not a ball joint: nothing happens.
void NewtonBallSetFriction(NewtonJoint* ball, float maxTorque);
void NewtonHingeSetUserCallback(NewtonJoint* hinge, NewtonHingeCallBack callback);
// The child's rotation about the pin relative to the parent since the hinge was made.
float NewtonHingeGetJointAngle(const NewtonJoint* hinge);
// The child's turning speed about the pin relative to the parent (rad/s): what a hinge callback
// reads to drive the hinge at a speed of its own.
float NewtonHingeGetJointOmega(const NewtonJoint* hinge);
// The acceleration that brings the hinge to angle by the end of the step described by desc.
float NewtonHingeCalculateStopAlpha(const NewtonJoint* hinge, const NewtonHingeSliderUpdateDesc* desc, float angle);
// The distance between the pivot as seen from the child and as seen from the parent.
float NewtonJointGetPivotError(const NewtonJoint* joint);
