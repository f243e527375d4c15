#include "viewer/GLSceneViewer.h"

#include <QOpenGLContext>

#include "base/Errors.h"
#include "render/GLErrors.h"
#include "render/GLSceneRenderer.h"

namespace {

constexpr char SCoreProfileContext[] =
    "The 3D view got an OpenGL core profile context, which cannot draw the scene. Call "
    "TGLSceneBuffer::SetDefaultSurfaceFormat before creating the application.";

glm::vec4 ToVec4(const QColor& color) { return glm::vec4(color.redF(), color.greenF(), color.blueF(), color.alphaF()); }

}  // namespace

TGLSceneViewer::TGLSceneViewer(QWidget* parent) : QOpenGLWidget(parent), FBuffer(*this) {
  setFormat(TGLSceneBuffer::SurfaceFormat(FBuffer.AntiAliasing()));
}

void TGLSceneViewer::SetCamera(TGLCamera* camera) {
  FCamera = camera;
  update();
}

void TGLSceneViewer::SetScene(TGLScene* scene) {
  FScene = scene;
  update();
}

const TGLBaseSceneObject* TGLSceneViewer::SceneRoot() const {
  if (FScene) return &FScene->Objects();
  const TGLBaseSceneObject* root = FCamera;
  while (root && root->Parent()) root = root->Parent();
  return root;
}

// Runs again whenever Qt recreates the context (the view moved to another window). The renderer
// keeps no OpenGL objects, so there is nothing to release or rebuild.
void TGLSceneViewer::initializeGL() {
  FContextUsable = context()->format().profile() != QSurfaceFormat::CoreProfile;
  if (!FContextUsable) throw vorlix::Exception(SCoreProfileContext);
}

void TGLSceneViewer::paintGL() {
  if (!FContextUsable) return;
  TGLRenderView view;
  view.Width = width();
  view.Height = height();
  view.DevicePixelRatio = devicePixelRatio();
  view.BackgroundColor = ToVec4(FBuffer.BackgroundColor());
  const TGLBaseSceneObject* root = SceneRoot();
  if (FCamera && root) {
    RenderScene(*root, *FCamera, view);
  } else {
    RenderBackground(view);
  }
  emit PostRender();
  CheckGLErrorsInDebug("running the view's post-render handlers");
}
