#pragma once
// Draws one scene object in its local frame (the caller loads its matrix), with its material.
#include "MeshLists.h"
#include "scene/GLBaseSceneObject.h"

// The object's material and mesh, the mesh from its display list in meshes. Objects that draw no
// surface of their own (groups, lights, cameras) are skipped; a dummy cube's axes are drawn by
// DrawAxes.
void DrawObject(const TGLBaseSceneObject& object, TMeshLists& meshes);

// A dummy cube's coordinate axes when it shows them: red X, green Y and blue Z, each CubeSize long
// from its origin, in plain colours whatever the lights. Leaves lighting on.
void DrawAxes(const TGLBaseSceneObject& object);
