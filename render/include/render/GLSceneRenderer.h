#pragma once
// Draws a scene through a camera with OpenGL's fixed-function pipeline (compatibility profile).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <glm/vec4.hpp>

#include "scene/GLBaseSceneObject.h"
#include "scene/GLCamera.h"

class TMeshLists;

// The picture to draw: its size and the colour behind the scene.
struct TGLRenderView {
  // In logical pixels: the projection's scale follows them, so a larger view shows more.
  int width = 0;
  int height = 0;
  // Device pixels per logical pixel, for the viewport on high-density screens.
  double devicePixelRatio = 1.0;
  glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
  // Called once the opaque objects are drawn, with the camera's projection and view matrix loaded,
  // before the see-through ones: what lies on surfaces and under see-through objects (a grid on
  // the ground) is drawn here, so that those blend over it. May be empty.
  std::function<void()> beforeBlended;
};

// Draws scenes into one OpenGL context, frame after frame. The meshes of the objects are built
// into display lists of that context on first use and replayed afterwards, so a frame costs the
// drawing of the scene, not its tessellation.
class TGLSceneRenderer {
 public:
  TGLSceneRenderer();
  // Touches no OpenGL: call ReleaseGLObjects first while the context is current, or let the
  // context's own destruction free them.
  ~TGLSceneRenderer();
  TGLSceneRenderer(const TGLSceneRenderer&) = delete;
  TGLSceneRenderer& operator=(const TGLSceneRenderer&) = delete;

  // Draws every visible object under root (root included) into the current context's framebuffer:
  // clears it with the background colour, lights the scene with up to 8 of its light sources,
  // draws the opaque objects, the axes of dummy cubes that show them, then the blended objects
  // from the farthest to the nearest. A hidden object hides its whole subtree. Needs a current
  // compatibility-profile context, always the same one (or the same share group); draws only the
  // background when the view has no area.
  //
  // Leaves the camera's projection in GL_PROJECTION and its view matrix in GL_MODELVIEW (the
  // matrix mode is GL_MODELVIEW), so that lines given in world coordinates can be drawn over the
  // picture.
  void Render(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view);

  // Deletes the display lists; needs their context current. The renderer stays usable.
  void ReleaseGLObjects();
  // Forgets the display lists without touching OpenGL, after their context was destroyed.
  void ForgetGLObjects();

  // Display lists held now, for tests. Objects of the same shape share one; a list that no frame
  // drew for kKeptFrames frames (its object hidden or gone) is deleted.
  std::size_t MeshListCount() const;
  static constexpr std::uint64_t kKeptFrames = 120;

 private:
  std::unique_ptr<TMeshLists> FMeshLists;
};

// One picture with a renderer of its own, which builds what it draws and deletes it again.
void RenderScene(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view);

// Clears the view with the background colour and loads identity matrices into GL_PROJECTION and
// GL_MODELVIEW: the picture of a view without a camera.
void RenderBackground(const TGLRenderView& view);
