#pragma once
// Closes every modal message box, at once or once a condition holds, remembering its text and
// icon, so that a test can go through code that reports an error and waits for the user.
#include <functional>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

class TMessageBoxCloser {
 public:
  // closeWhen: asked while a box is open; the box stays open until it says true (no condition:
  // closes at once).
  explicit TMessageBoxCloser(std::function<bool()> closeWhen = {}) : FCloseWhen(std::move(closeWhen)) {
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || (FCloseWhen && !FCloseWhen())) return;
      FTexts << box->text();
      FIcons << box->icon();
      box->button(QMessageBox::Ok)->click();
    });
    FTimer.start();
  }
  const QStringList& Texts() const { return FTexts; }
  const QList<QMessageBox::Icon>& Icons() const { return FIcons; }

 private:
  std::function<bool()> FCloseWhen;
  QTimer FTimer;
  QStringList FTexts;
  QList<QMessageBox::Icon> FIcons;
};
