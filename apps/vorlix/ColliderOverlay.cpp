/*
 * Gathers the outlines of collision polygons into one shared batch, then draws it. The caller's
 * function walks the bodies, and each polygon comes back through DrawCollisionPolygon. Because the
 * batch is global, overlays must be drawn one at a time.
 */
#include "ColliderOverlay.h"

#include "physics/Newton.h"
#include "render/OutlineOverlay.h"
#include "render/OutlineSegments.h"

namespace {

// The segments of the overlay being drawn; kept between frames for its memory.
TOutlineSegments GSegments;

}  // namespace

void DrawColliderOverlay(const std::function<void(void* segments)>& drawColliders) {
  GSegments.Clear();
  drawColliders(&GSegments);
  DrawOutlineOverlay(GSegments);
}

void DrawBodyCollision(NewtonBody* body, void* segments) {
  NewtonBodyForEachPolygonDo(body, DrawCollisionPolygon, segments);
}

void DrawCollisionPolygon(NewtonBody*, int vertexCount, const float* faceVertices, void* segments) {
  // The cast is unchecked: segments must be the pointer that drawColliders received.
  auto& batch = *static_cast<TOutlineSegments*>(segments);
  EmitPolygonOutline(vertexCount, faceVertices,
                     [&batch](const glm::vec3& from, const glm::vec3& to) { batch.Add(from, to); });
}
