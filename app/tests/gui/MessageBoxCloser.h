#pragma once
// Closes every modal message box as soon as it shows, remembering its text and icon, so that a
// test can go through code that reports an error and waits for the user.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TMessageBoxCloser {
public:
  TMessageBoxCloser() {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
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
  QStringList FTexts;
  QList<QMessageBox::Icon> FIcons;
};
