#pragma once
// The physics engine's procedural interface: worlds, collision shapes, rigid bodies with callbacks,
// material pairs, ball and hinge joints. Handles are opaque and typed, so a world cannot be passed
// where a body is expected; null means none. Matrices are 16 floats: rows 0 to 2 the local X, Y, Z
// axes, row 3 the position (the OpenGL and GLM layout). Time is in seconds, angles in radians.
// Everything runs on the calling thread; callbacks run inside the call that causes them.

struct NewtonWorld;
struct NewtonCollision;
struct NewtonBody;
struct NewtonJoint;

// What a hinge's user callback gets: it may set m_accel (the angular acceleration about the pin for
// this step) and return 1, or return 0 to leave the hinge free. m_minFriction and m_maxFriction
// bound the torque the engine may use to reach m_accel.
struct NewtonHingeSliderUpdateDesc {
  float m_accel;
  float m_minFriction;
  float m_maxFriction;
  float m_timestep;
};

using NewtonApplyForceAndTorque = void (*)(NewtonBody* body);
using NewtonSetTransform = void (*)(NewtonBody* body, const float* matrix);
using NewtonBodyDestructor = void (*)(NewtonBody* body);
using NewtonBodyIterator = void (*)(NewtonBody* body);
// vertexCount vertices, three packed floats each, in world coordinates, in order around the face.
using NewtonCollisionIterator = void (*)(NewtonBody* body, int vertexCount, const float* faceVertices);
using NewtonHingeCallBack = unsigned (*)(NewtonJoint* hinge, NewtonHingeSliderUpdateDesc* desc);

// Worlds. The two allocator arguments exist for compatibility and must be null.
NewtonWorld* NewtonCreate(void* mallocFnt, void* freeFnt);
// Frees every body (running destructor callbacks), joint and shape the world still holds.
void NewtonDestroy(NewtonWorld* world);
// Advances the world by timestep seconds (0 to 0.01 are the intended steps). Calls the force
// callback of every awake body, every hinge's user callback, then the transform callback of every
// body that moved. Steps shorter than 1 ms are carried over into the next update.
void NewtonUpdate(NewtonWorld* world, float timestep);
// Calls callback once for every body of the world, in creation order.
void NewtonWorldForEachBodyDo(NewtonWorld* world, NewtonBodyIterator callback);
int NewtonWorldGetBodyCount(const NewtonWorld* world);

// Material groups. Every contact between a body of group id0 and one of group id1 uses the values
// set for that unordered pair, or the engine's defaults.
int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
int NewtonMaterialCreateGroupID(NewtonWorld* world);
void NewtonMaterialSetDefaultElasticity(NewtonWorld* world, int id0, int id1, float elasticCoef);
void NewtonMaterialSetDefaultSoftness(NewtonWorld* world, int id0, int id1, float softnessCoef);
void NewtonMaterialSetDefaultFriction(NewtonWorld* world, int id0, int id1, float staticFriction,
                                      float kineticFriction);
void NewtonBodySetMaterialGroupID(NewtonBody* body, int id);
int NewtonBodyGetMaterialGroupID(const NewtonBody* body);

// Collision shapes; offsetMatrix may be null. The creator holds the shape until it releases it;
// every body made from it holds it too.
NewtonCollision* NewtonCreateBox(NewtonWorld* world, float dx, float dy, float dz, const float* offsetMatrix);
// An ellipsoid where the three radii differ.
NewtonCollision* NewtonCreateSphere(NewtonWorld* world, float radiusX, float radiusY, float radiusZ,
                                    const float* offsetMatrix);
// Along the shape's local X axis.
NewtonCollision* NewtonCreateCylinder(NewtonWorld* world, float radius, float height, const float* offsetMatrix);
// Along local X: a disc of radius (radius - height / 2) swept by a sphere of radius height / 2.
NewtonCollision* NewtonCreateChamferCylinder(NewtonWorld* world, float radius, float height, const float* offsetMatrix);
// The convex hull of count points, strideInBytes apart (at least 12), each three floats.
NewtonCollision* NewtonCreateConvexHull(NewtonWorld* world, int count, const float* vertexCloud, int strideInBytes,
                                        const float* offsetMatrix);
void NewtonReleaseCollision(NewtonWorld* world, NewtonCollision* collision);

// Bodies. A new body is static, at the identity matrix, until a mass > 0 is given.
NewtonBody* NewtonCreateBody(NewtonWorld* world, NewtonCollision* collision);
// Runs the body's destructor callback. The body's joints stay valid handles (detached) until
// NewtonDestroyJoint or NewtonDestroy.
void NewtonDestroyBody(NewtonWorld* world, NewtonBody* body);
NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);
// Principal moments about the body's own axes; the body's origin is its centre of mass.
void NewtonBodySetMassMatrix(NewtonBody* body, float mass, float Ixx, float Iyy, float Izz);
void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy, float* Izz);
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
void NewtonBodySetVelocity(NewtonBody* body, const float* velocity);
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
// The world-aligned box of the body's shape at its current pose.
void NewtonBodyGetAABB(const NewtonBody* body, float* p0, float* p1);
// 0: the body never sleeps. 1 (the default): it may sleep while at rest.
void NewtonBodySetAutoFreeze(NewtonBody* body, int state);
int NewtonBodyGetSleepingState(const NewtonBody* body);
void NewtonBodySetForceAndTorqueCallback(NewtonBody* body, NewtonApplyForceAndTorque callback);
void NewtonBodySetDestructorCallback(NewtonBody* body, NewtonBodyDestructor callback);
void NewtonBodySetTransformCallback(NewtonBody* body, NewtonSetTransform callback);
// Calls callback once per face of the body's shape, in world coordinates.
void NewtonBodyForEachPolygonDo(const NewtonBody* body, NewtonCollisionIterator callback);

// Joints, defined in world coordinates at the bodies' current poses. parent may be null (the
// world). Joined bodies do not collide with each other. Joints may not close a loop.
NewtonJoint* NewtonConstraintCreateBall(NewtonWorld* world, const float* pivotPoint, NewtonBody* childBody,
                                        NewtonBody* parentBody);
NewtonJoint* NewtonConstraintCreateHinge(NewtonWorld* world, const float* pivotPoint, const float* pinDir,
                                         NewtonBody* childBody, NewtonBody* parentBody);
// Safe also after one of the joint's bodies was destroyed.
void NewtonDestroyJoint(NewtonWorld* world, NewtonJoint* joint);
void NewtonJointSetUserData(NewtonJoint* joint, void* userData);
void* NewtonJointGetUserData(const NewtonJoint* joint);
void NewtonHingeSetUserCallback(NewtonJoint* hinge, NewtonHingeCallBack callback);
// The child's rotation about the pin relative to the parent since the hinge was made.
float NewtonHingeGetJointAngle(const NewtonJoint* hinge);
float NewtonHingeGetJointOmega(const NewtonJoint* hinge);
// The acceleration that brings the hinge to angle by the end of the step described by desc.
float NewtonHingeCalculateStopAlpha(const NewtonJoint* hinge, const NewtonHingeSliderUpdateDesc* desc, float angle);
// The distance between the pivot as seen from the child and as seen from the parent.
float NewtonJointGetPivotError(const NewtonJoint* joint);
