#pragma once
// Draws a scene through a camera with OpenGL's fixed-function pipeline (compatibility profile).
#include <glm/vec4.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLCamera.h"

// The picture to draw: its size and the colour behind the scene.
struct TGLRenderView {
  // In logical pixels: the projection's scale follows them, so a larger view shows more.
  int Width = 0;
  int Height = 0;
  // Device pixels per logical pixel, for the viewport on high-density screens.
  double DevicePixelRatio = 1.0;
  glm::vec4 BackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
};

// Draws every visible object under root (root included) into the current context's framebuffer:
// clears it with the background colour, lights the scene with up to 8 of its light sources,
// draws the opaque objects, then the blended ones from the farthest to the nearest. A hidden
// object hides its whole subtree. Needs a current compatibility-profile context; draws only the
// background when the view has no area.
//
// Leaves the camera's projection in GL_PROJECTION and its view matrix in GL_MODELVIEW (the matrix
// mode is GL_MODELVIEW), so that lines given in world coordinates can be drawn over the picture.
void RenderScene(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view);

// Clears the view with the background colour and loads identity matrices into GL_PROJECTION and
// GL_MODELVIEW: the picture of a view without a camera.
void RenderBackground(const TGLRenderView& view);
