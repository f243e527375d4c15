#include "render/GLSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "MeshLists.h"
#include "ObjectDrawing.h"
#include "SceneLights.h"
#include "SceneTraversal.h"
#include "render/EyeSpacePull.h"
#include "render/GLErrors.h"

namespace {

void ClearBackground(const TGLRenderView& view) {
  const glm::vec4& c = view.backgroundColor;
  glViewport(0, 0, static_cast<GLsizei>(std::lround(view.width * view.devicePixelRatio)),
             static_cast<GLsizei>(std::lround(view.height * view.devicePixelRatio)));
  glDisable(GL_SCISSOR_TEST);
  glClearColor(c.r, c.g, c.b, c.a);
  glClearDepth(1.0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Everything the drawing relies on is set here, since the context may carry state left by others.
void SetUpFixedFunctionState() {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  // Objects may be scaled; normals must still have unit length for lighting.
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
  glShadeModel(GL_SMOOTH);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void LoadCameraMatrices(const glm::mat4& projection, const glm::mat4& view) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(glm::value_ptr(projection));
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(glm::value_ptr(view));
}

void DrawItems(const std::vector<TDrawItem>& items, const glm::mat4& view, TMeshLists& meshes) {
  for (const TDrawItem& item : items) {
    glLoadMatrixf(glm::value_ptr(view * item.absolute));
    DrawObject(*item.object, meshes);
  }
}

// The primitives' meshes are closed, with counter-clockwise faces seen from outside: from outside,
// only their front faces can show, and a back face drawn would only be hidden again, sample by
// sample, by the front face before it (the ground's bottom face covers nearly as much of the
// picture as its top). Free forms from model files promise neither, so they keep both sides.
bool IsClosedPrimitive(const TGLBaseSceneObject& object) {
  return DrawsASurface(object) && object.Kind() != okFreeForm;
}

// Opaque objects: closed primitives without their back faces. A mirroring matrix turns the
// winding round, so its front faces are the clockwise ones.
void DrawOpaqueItems(const std::vector<TDrawItem>& items, const glm::mat4& view, TMeshLists& meshes) {
  glCullFace(GL_BACK);
  for (const TDrawItem& item : items) {
    if (IsClosedPrimitive(*item.object)) {
      glEnable(GL_CULL_FACE);
      glFrontFace(glm::determinant(glm::mat3(item.absolute)) < 0.0f ? GL_CW : GL_CCW);
    } else {
      glDisable(GL_CULL_FACE);
    }
    glLoadMatrixf(glm::value_ptr(view * item.absolute));
    DrawObject(*item.object, meshes);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
}

// The axes of a dummy cube often lie in a face (the world origin's X and Z axes in the ground's top
// face): they are pulled toward the eye to show there, and still hide behind anything thicker than
// the pull.
void DrawAxesItems(const std::vector<TDrawItem>& items, const glm::mat4& view) {
  const glm::mat4 pulled = PulledTowardEye(view);
  for (const TDrawItem& item : items) {
    glLoadMatrixf(glm::value_ptr(pulled * item.absolute));
    DrawAxes(*item.object);
  }
}

// Blended objects show what lies behind them only when that is drawn first: the farthest first.
void SortFarthestFirst(std::vector<TDrawItem>& items, const glm::mat4& view) {
  const auto eyeDepth = [&view](const TDrawItem& item) { return (view * item.absolute[3]).z; };
  std::stable_sort(items.begin(), items.end(),
                   [&](const TDrawItem& a, const TDrawItem& b) { return eyeDepth(a) < eyeDepth(b); });
}

void DrawBlended(std::vector<TDrawItem>& items, const glm::mat4& view, TMeshLists& meshes) {
  if (items.empty()) return;
  SortFarthestFirst(items, view);
  glEnable(GL_BLEND);
  // Tested against the opaque depth, but not hiding each other or their own back faces.
  glDepthMask(GL_FALSE);
  // The picture stays opaque: blended alpha would let the window behind the view show through.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  DrawItems(items, view, meshes);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace

TGLSceneRenderer::TGLSceneRenderer() : FMeshLists(std::make_unique<TMeshLists>()) {}

TGLSceneRenderer::~TGLSceneRenderer() = default;

void TGLSceneRenderer::Render(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view) {
  ClearBackground(view);
  if (view.width <= 0 || view.height <= 0) return;

  const glm::mat4 projection = camera.ProjectionMatrix(static_cast<float>(view.width), static_cast<float>(view.height));
  const glm::mat4 viewMatrix = camera.ViewMatrix();
  TSceneContents contents = CollectSceneContents(root);

  SetUpFixedFunctionState();
  LoadCameraMatrices(projection, viewMatrix);
  SetUpLights(contents.lights, viewMatrix);
  DrawOpaqueItems(contents.opaque, viewMatrix, *FMeshLists);
  DrawAxesItems(contents.axes, viewMatrix);
  if (view.beforeBlended) {
    LoadCameraMatrices(projection, viewMatrix);
    view.beforeBlended();
  }
  DrawBlended(contents.blended, viewMatrix, *FMeshLists);
  LoadCameraMatrices(projection, viewMatrix);
  FMeshLists->EndFrame(kKeptFrames);
  CheckGLErrorsInDebug("drawing the scene");
}

void TGLSceneRenderer::ReleaseGLObjects() { FMeshLists->Release(); }

void TGLSceneRenderer::ForgetGLObjects() { FMeshLists->Forget(); }

std::size_t TGLSceneRenderer::MeshListCount() const { return FMeshLists->Count(); }

void RenderScene(const TGLBaseSceneObject& root, const TGLCamera& camera, const TGLRenderView& view) {
  TGLSceneRenderer renderer;
  renderer.Render(root, camera, view);
  renderer.ReleaseGLObjects();
}

void RenderBackground(const TGLRenderView& view) {
  ClearBackground(view);
  LoadCameraMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
}
