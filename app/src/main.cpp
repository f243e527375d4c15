// The program: one window over the test world, until it is closed.
#include <exception>

#include <QMessageBox>

#include "VorlixApplication.h"
#include "fVorlix.h"
#include "viewer/GLSceneBuffer.h"

int main(int argc, char** argv) {
  // The OpenGL context format must be known before the application opens the display.
  TGLSceneBuffer::SetDefaultSurfaceFormat(aa4x);
  TVorlixApplication application(argc, argv);
  try {
    TVorlixMainfForm form;
    form.show();
    return application.exec();
  } catch (const std::exception& e) {
    // Only a window that cannot be built gets here; handlers report their own errors and go on.
    QMessageBox::critical(nullptr, application.applicationName(), QString::fromUtf8(e.what()));
    return 1;
  }
}
