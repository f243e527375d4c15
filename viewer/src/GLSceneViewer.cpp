#include "viewer/GLSceneViewer.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QVBoxLayout>

#include "GLSceneWindow.h"
#include "base/Errors.h"
#include "render/GLErrors.h"
#include "render/GLSceneRenderer.h"

namespace {

constexpr char SCoreProfileContext[] =
    "The 3D view got an OpenGL core profile context, which cannot draw the scene. Call "
    "TGLSceneBuffer::SetDefaultSurfaceFormat before creating the application.";

glm::vec4 ToVec4(const QColor& color) { return glm::vec4(color.redF(), color.greenF(), color.blueF(), color.alphaF()); }

}  // namespace

TGLSceneViewer::TGLSceneViewer(QWidget* parent)
    : QWidget(parent), FBuffer(*this), FRenderer(std::make_unique<TGLSceneRenderer>()) {
  FWindow = new TGLSceneWindow(*this);
  FWindow->setFormat(TGLSceneBuffer::SurfaceFormat(FBuffer.AntiAliasing()));
  FContainer = QWidget::createWindowContainer(FWindow, this);
  // The view's focus is the window's: keys typed into it reach the viewer through the window.
  FContainer->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(FContainer);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FContainer);
}

TGLSceneViewer::~TGLSceneViewer() {
  ReleaseGL();
  // The window must not draw through, or hand events to, a viewer that is half gone.
  delete FContainer;
}

void TGLSceneViewer::SetCamera(TGLCamera* camera) {
  FCamera = camera;
  Invalidate();
}

void TGLSceneViewer::SetScene(TGLScene* scene) {
  FScene = scene;
  Invalidate();
}

void TGLSceneViewer::Invalidate() { FWindow->update(); }

QSurfaceFormat TGLSceneViewer::Format() const { return FWindow->format(); }

bool TGLSceneViewer::IsValid() const { return FWindow->isValid(); }

void TGLSceneViewer::SetFormat(const QSurfaceFormat& format) {
  // Once the native window exists its format is fixed; a new one would only make Qt warn.
  if (!FWindow->handle()) FWindow->setFormat(format);
}

QOpenGLWindow* TGLSceneViewer::ViewWindow() const { return FWindow; }

const TGLBaseSceneObject* TGLSceneViewer::SceneRoot() const {
  if (FScene) return &FScene->Objects();
  const TGLBaseSceneObject* root = FCamera;
  while (root && root->Parent()) root = root->Parent();
  return root;
}

// Runs when the window makes its context, once: a QOpenGLWindow keeps its context for its whole
// life, so the display lists that the renderer builds in it stay valid until ReleaseGL.
void TGLSceneViewer::InitializeGL() {
  FContextUsable = FWindow->context()->format().profile() != QSurfaceFormat::CoreProfile;
  if (!FContextUsable) throw vorlix::Exception(SCoreProfileContext);
}

void TGLSceneViewer::ReleaseGL() {
  if (!FWindow->isValid()) return;
  FWindow->makeCurrent();
  FRenderer->ReleaseGLObjects();
  FWindow->doneCurrent();
}

void TGLSceneViewer::Render() {
  if (!FContextUsable) return;
  TGLRenderView view;
  view.width = width();
  view.height = height();
  view.devicePixelRatio = FWindow->devicePixelRatio();
  view.backgroundColor = ToVec4(FBuffer.BackgroundColor());
  view.beforeBlended = [this] { emit BeforeBlended(); };
  const TGLBaseSceneObject* root = SceneRoot();
  if (FCamera && root) {
    FRenderer->Render(*root, *FCamera, view);
  } else {
    RenderBackground(view);
  }
  emit PostRender();
  CheckGLErrorsInDebug("running the view's post-render handlers");
}

QImage TGLSceneViewer::GrabFramebuffer() {
  if (!FContextUsable || !FWindow->isValid()) return {};
  FWindow->makeCurrent();
  QOpenGLFramebufferObjectFormat format;
  format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  format.setSamples(TGLSceneBuffer::Samples(FBuffer.AntiAliasing()));
  // Without alpha, as the window shows the picture: what is drawn with an alpha below 1 (the
  // ground grid's lines) comes back opaque, in the colours the screen shows, not see-through.
  format.setInternalTextureFormat(GL_RGB8);
  const QSize size = this->size() * FWindow->devicePixelRatio();
  QImage picture;
  {
    QOpenGLFramebufferObject framebuffer(size, format);
    framebuffer.bind();
    Render();
    // Resolves the samples into a plain framebuffer and reads it with the top row first.
    picture = framebuffer.toImage();
    framebuffer.release();
  }
  FWindow->doneCurrent();
  return picture;
}
