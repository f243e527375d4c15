/*
 * Puts itself between the form's frame clock and view and their handlers, calling each handler
 * itself and summing the time it took.
 */
#include "FrameProbe.h"

#include <QCheckBox>
#include <QElapsedTimer>

#include "fVorlix.h"

TFrameProbe::TFrameProbe(TVorlixMainfForm& form) : QObject(&form), FForm(form) {
  // Copied before the replacement, so that the wrapper calls the earlier handler and not itself.
  TGLCadencer::TProgressEvent handler = form.GLCadencer1->OnProgress();
  form.GLCadencer1->SetOnProgress([this, handler](double deltaTime, double newTime) {
    QElapsedTimer timer;
    timer.start();
    handler(deltaTime, newTime);
    FTimings.physicsNs += timer.nsecsElapsed();
    ++FTimings.frames;
  });
  // Without this the form's handler would run twice a frame, once directly and once through the
  // probe.
  QObject::disconnect(form.GLSceneViewerEx1, &TGLSceneViewer::PostRender, &form,
                      &TVorlixMainfForm::GLSceneViewerEx1PostRender);
  connect(form.GLSceneViewerEx1, &TGLSceneViewer::PostRender, this, &TFrameProbe::PostRender);
}

void TFrameProbe::PostRender() {
  // Read as the handler reads it: a cleared box draws nothing and is not counted.
  const bool drawing = FForm.chkDisplayColliders->isChecked() || FForm.chkDisplaySensors->isChecked();
  QElapsedTimer timer;
  timer.start();
  FForm.GLSceneViewerEx1PostRender();
  // The handler has run either way; only its time is left out.
  if (!drawing) return;
  FTimings.overlayNs += timer.nsecsElapsed();
  ++FTimings.overlays;
}
