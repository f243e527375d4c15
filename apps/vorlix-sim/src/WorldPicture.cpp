#include "WorldPicture.h"

#include <QImage>
#include <QString>

#include "base/Errors.h"
#include "base/MessageFormat.h"
#include "scene/GLCamera.h"
#include "world/SceneDescription.h"

namespace {

constexpr char SCannotWritePicture[] = "{}: cannot write the picture";

}  // namespace

TOffscreenPicture WorldPicture(TOffscreenRenderer& renderer, const TTestWorld& world, const TWorldModel& model,
                               int width, int height) {
  const TGLCamera& stored = *model.scene->ViewerCamera();
  // A camera of its own, so that the world's keeps its target: where the stored one stands (its
  // parent's frame folded in), with its lens and planes.
  TGLCamera camera;
  camera.SetMatrix(stored.AbsoluteMatrix());
  camera.SetFocalLength(stored.FocalLength());
  camera.SetNearPlane(stored.NearPlane());
  camera.SetDepthOfView(stored.DepthOfView());
  camera.SetTargetObject(world.RobotVisualObject(0));
  return renderer.Render(model.scene->Scene().Objects(), camera, width, height);
}

void SaveOpaquePng(const TOffscreenPicture& picture, const std::string& path) {
  const QImage image(picture.rgb.data(), picture.width, picture.height, picture.width * 3, QImage::Format_RGB888);
  if (!image.save(QString::fromStdString(path), "PNG"))
    throw vorlix::EFileError(FormatMessage(SCannotWritePicture, path), path);
}
