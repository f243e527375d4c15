#pragma once
// Outlines drawn over the view's picture (the collider overlay).
#include "render/OutlineSegments.h"

// Draws the segments, each edge once, as one opaque white batch of lines, unlit, pulled toward the
// eye (render/EyeSpacePull.h) so that outlines show on their own surfaces. Needs the camera's
// matrices loaded, GL_MODELVIEW current (as TGLSceneRenderer::Render leaves them); leaves the
// enable, polygon and current-colour state and both matrices as it found them.
void DrawOutlineOverlay(TOutlineSegments& segments);
