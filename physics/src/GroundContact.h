#pragma once
// Contacts of the round shapes that roll on the ground (a sphere, a chamfer cylinder: a disc swept
// by a sphere) with a box's face or a static mesh's triangle, found in closed form instead of by GJK.
//
// Such a shape is a core (a point or a flat disc) with a margin round it, and a box face is flat
// within its own margin of the edges. When the core's point nearest the face's plane lies over the
// face's flat part (inside a triangle), and the shape reaches in less than that point's way to the
// face's edge, the contact GJK finds is the one point of the shape deepest toward the face: the same
// manifold point (on the face, its normal, its distance), at a fraction of the cost. Every other
// case (an edge or corner of the box, a disc lying flat, a plain cylinder) goes to GJK as before,
// into the same manifold.
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

namespace vxphys {

// Has the dispatcher use the closed form for spheres and chamfer cylinders against boxes, and for
// chamfer cylinders against triangles, either way round. The create functions live as long as the
// process.
void RegisterGroundContacts(btCollisionDispatcher& dispatcher);

}  // namespace vxphys
