#pragma once
// Draws one scene object in its local frame (the caller loads its matrix), with its material.
#include "scene/GLBaseSceneObject.h"

// Objects that draw nothing of their own (groups, lights, cameras) are skipped.
void DrawObject(const TGLBaseSceneObject& object);
