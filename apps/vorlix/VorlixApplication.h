#pragma once
// The application object: an exception that escapes an event handler is shown in an error box
// with its message, and the program goes on.
#include <QApplication>

class TVorlixApplication : public QApplication {
  Q_OBJECT

 public:
  TVorlixApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows message in the modal error box and returns when it is closed.
  static void ShowException(const QString& message);
};
