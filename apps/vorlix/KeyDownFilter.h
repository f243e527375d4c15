#pragma once
// The keyboard as the driving step sees it: which letter keys are down right now, by virtual-key
// code ('A' = 0x41 ... 'Z' = 0x5A), whichever widget has the focus. Installed on the application,
// the filter sees every key event before any widget does.
#include <QObject>

#include "world/KeyboardDrive.h"

class TKeyDownFilter : public QObject {
  Q_OBJECT

 public:
  explicit TKeyDownFilter(QObject* parent = nullptr);

  const TKeyDownTable& Keys() const { return FKeys; }
  // Counts every key as released.
  void ReleaseAll();

  // The virtual-key code of a Qt key, or -1 for keys the table does not hold.
  static int VirtualKeyCode(int qtKey);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TKeyDownTable FKeys{};
};
