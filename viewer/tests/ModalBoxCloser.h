#pragma once
// Closes the next modal message box with its OK button, remembering its text, so that a test can
// go through code that shows one and waits for the user.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TModalBoxCloser {
 public:
  TModalBoxCloser() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      FTexts << box->text();
      box->button(QMessageBox::Ok)->click();
    });
    FTimer.start();
  }
  const QStringList& Texts() const { return FTexts; }

 private:
  QTimer FTimer;
  QStringList FTexts;
};
