#pragma once
// Lines drawn over the view's picture: the collider overlay's outlines, the sensor overlay's beams.
#include <span>

#include <glm/vec4.hpp>

#include "render/OutlineSegments.h"

// Draws the segments as one batch of lines in colour (RGBA), unlit, pulled toward the eye
// (render/EyeSpacePull.h) so that lines on surfaces show on them. Needs the camera's matrices
// loaded, GL_MODELVIEW current (as TGLSceneRenderer::Render leaves them); leaves the enable,
// polygon and current-colour state and both matrices as it found them.
void DrawLineOverlay(std::span<const TOutlineSegments::TSegment> segments, const glm::vec4& colour);

// Draws the segments, each edge once, in opaque white, as DrawLineOverlay draws.
void DrawOutlineOverlay(TOutlineSegments& segments);
