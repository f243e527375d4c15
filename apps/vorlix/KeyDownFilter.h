#pragma once
// The keyboard as the driving step sees it: which letter keys are down right now, by virtual-key
// code ('A' = 0x41 ... 'Z' = 0x5A), whichever widget has the focus. Installed on the application,
// the filter sees every key event before any widget does. It also carries the window's command
// keys (Space, the period key, F12), so that they act wherever the driving keys act.
#include <QObject>
#include <QPointer>
#include <vector>

#include "world/KeyboardDrive.h"

class QAction;
class QKeyEvent;
class QWidget;

class TKeyDownFilter : public QObject {
  Q_OBJECT

 public:
  explicit TKeyDownFilter(QObject* parent = nullptr);

  const TKeyDownTable& Keys() const { return FKeys; }
  // Counts every key as released.
  void ReleaseAll();

  // From now on a press of qtKey without modifiers triggers action (an auto-repeated press only
  // when the action repeats) while it goes to window or any widget in it, a popup of one included,
  // whichever has the focus and whether or not window is the active window; not while a modal
  // dialog is open. The press then goes no further, so that the control with the focus does not
  // act on it as well (Space would toggle a focused check box). A window shortcut would not do:
  // Qt matches those only in the active window, and without a window manager (Xvfb and a VNC
  // viewer) no window becomes active until it is clicked, while the driving keys reach the bench.
  void AddCommandKey(int qtKey, QAction& action, QWidget& window);

  // The virtual-key code of a Qt key, or -1 for keys the table does not hold.
  static int VirtualKeyCode(int qtKey);
  // Whether qtKey is one of the six driving keys.
  static bool IsDrivingKey(int qtKey);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TCommandKey {
    int qtKey;
    QPointer<QAction> action;
    QPointer<QWidget> window;
  };
  // Whether the press was a command key's, taken here.
  bool TakeCommandKey(QObject* watched, const QKeyEvent& key) const;

  TKeyDownTable FKeys{};
  std::vector<TCommandKey> FCommands;
};

// Keeps the driving keys away from a control that would take them as its own, as a combo box
// takes letters for its keyboard search (and a choice made so would change what the keys drive).
// The application's key filter has seen them first, so they still drive. Install it on the control
// and on whatever part of it takes the keyboard (a combo box's popup list).
class TDrivingKeyGuard : public QObject {
  Q_OBJECT

 public:
  explicit TDrivingKeyGuard(QObject* parent = nullptr);

  bool eventFilter(QObject* watched, QEvent* event) override;
};
