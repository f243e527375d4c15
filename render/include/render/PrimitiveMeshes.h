#pragma once
// Triangle meshes of the primitive scene objects, in each object's local frame, with one unit
// normal per vertex and counter-clockwise faces seen from outside. Plain geometry: no OpenGL, so
// the shapes are testable without a display.
#include "scene/GLGeomObjects.h"
#include "scene/GLMeshObject.h"
#include "scene/GLObjects.h"

// A box of the cube's width (X), height (Y) and depth (Z), centred on the origin; flat faces.
TMeshObject BuildCubeMesh(const TGLCube& cube);
// Slices around the local Y axis, stacks from pole to pole.
TMeshObject BuildSphereMesh(const TGLSphere& sphere);
// Along the local Y axis from -Height/2 (BottomRadius) to +Height/2 (TopRadius), each end closed
// by a cap unless its radius is 0.
TMeshObject BuildCylinderMesh(const TGLCylinder& cylinder);
// The ring around the local Z axis in the XY plane.
TMeshObject BuildTorusMesh(const TGLTorus& torus);
// The shaft along the local Z axis from -Height/2 to +Height/2, and beyond each end its cone
// (when both its height and radius are positive) with the base on the shaft's end.
TMeshObject BuildArrowLineMesh(const TGLArrowLine& arrow);
