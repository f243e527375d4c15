/*
 * Nests two engine callbacks: the one for a body walks its polygons, and the one for a polygon
 * emits outline vertices.
 */
#include "ColliderOverlay.h"

#include <GL/gl.h>

#include "physics/Newton.h"

void DrawBodyCollision(NewtonBody* body) { NewtonBodyForEachPolygonDo(body, DrawCollisionPolygon); }

void DrawCollisionPolygon(NewtonBody*, int vertexCount, const float* faceVertices) {
  EmitPolygonOutline(vertexCount, faceVertices, [](float x, float y, float z) { glVertex3f(x, y, z); });
}
