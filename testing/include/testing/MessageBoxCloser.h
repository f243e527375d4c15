#pragma once
// Closes every modal message box once it has been open for a while (at once by default),
// remembering its text and icon, so that a test can go through code that reports an error and
// waits for the user.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "testing/WaitUntil.h"

class TMessageBoxCloser {
 public:
  explicit TMessageBoxCloser(int closeAfterMs = 0) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this, closeAfterMs] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (box != FOpenBox) {
        FOpenBox = box;
        FOpenFor.start();
      }
      if (FOpenFor.elapsed() < closeAfterMs) return;
      FTexts << box->text();
      FIcons << box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    FTimer.start();
  }
  const QStringList& Texts() const { return FTexts; }
  const QList<QMessageBox::Icon>& Icons() const { return FIcons; }

 private:
  QTimer FTimer;
  QPointer<QMessageBox> FOpenBox;
  QElapsedTimer FOpenFor;
  QStringList FTexts;
  QList<QMessageBox::Icon> FIcons;
};
