#pragma once
// The collider overlay: opaque white outlines of every polygon of every body's collision shape,
// drawn over the view's picture. The engine's callbacks turn each polygon into its closed outline;
// render's outline overlay draws every edge once in one batch of lines.
#include <functional>

struct NewtonBody;

// Collects the outlines that drawColliders(segments) emits (through DrawBodyCollision, with the
// overlay's batch as segments) and draws them with DrawOutlineOverlay (render/OutlineOverlay.h),
// which says what GL state it needs and keeps.
void DrawColliderOverlay(const std::function<void(void* segments)>& drawColliders);

// Handed to NewtonWorldForEachBodyDo while DrawColliderOverlay collects the outlines; segments is
// the overlay's batch.
void DrawBodyCollision(NewtonBody* body, void* segments);
// Handed to NewtonBodyForEachPolygonDo: adds the polygon's outline to segments, the overlay's
// batch. body is not used.
void DrawCollisionPolygon(NewtonBody* body, int vertexCount, const float* faceVertices, void* segments);
