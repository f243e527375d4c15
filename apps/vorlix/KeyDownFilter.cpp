#include "KeyDownFilter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

TKeyDownFilter::TKeyDownFilter(QObject* parent) : QObject(parent) {}

void TKeyDownFilter::ReleaseAll() { FKeys.fill(false); }

int TKeyDownFilter::VirtualKeyCode(int qtKey) {
  // Qt's codes for the letters are their upper-case ASCII codes, as are the virtual-key codes.
  return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? qtKey : -1;
}

bool TKeyDownFilter::IsDrivingKey(int qtKey) {
  const int code = VirtualKeyCode(qtKey);
  if (code < 0) return false;
  TKeyDownTable keys{};
  keys[code] = true;
  return AnyDrivingKey(keys);
}

void TKeyDownFilter::AddCommandKey(int qtKey, QAction& action, QWidget& window) {
  FCommands.push_back({qtKey, &action, &window});
}

bool TKeyDownFilter::TakeCommandKey(QObject* watched, const QKeyEvent& key) const {
  if (FCommands.empty() || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  // A key event on a native window (the 3D view's) goes on to the window's widget: it is taken
  // there. Parents are followed past windows, so a popup counts as its control's.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  for (const TCommandKey& command : FCommands) {
    if (command.qtKey != key.key() || !command.action || !command.window) continue;
    bool inWindow = false;
    for (const QWidget* w = widget; w && !inWindow; w = w->parentWidget()) inWindow = w == command.window;
    // An error box is modal: its own buttons take Space.
    if (!inWindow || QApplication::activeModalWidget()) return false;
    // The press reaches the filter once per widget on its way up; taken here, it goes no further.
    if (command.action->isEnabled() && (!key.isAutoRepeat() || command.action->autoRepeat())) command.action->trigger();
    return true;
  }
  return false;
}

bool TKeyDownFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // One key event reaches the filter once per widget on its way up: record the state, never
      // count. Auto-repeat sends release and press pairs while the key is held: not a change.
      const auto* key = static_cast<QKeyEvent*>(event);
      const int code = VirtualKeyCode(key->key());
      if (code >= 0 && !key->isAutoRepeat()) FKeys[code] = event->type() == QEvent::KeyPress;
      if (event->type() == QEvent::KeyPress && TakeCommandKey(watched, *key)) return true;
      break;
    }
    case QEvent::ApplicationStateChange:
      // The release of a key held while another program takes the focus never arrives.
      if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) ReleaseAll();
      break;
    case QEvent::WindowDeactivate:
      ReleaseAll();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

TDrivingKeyGuard::TDrivingKeyGuard(QObject* parent) : QObject(parent) {}

bool TDrivingKeyGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // With any modifier: the key table records a letter whatever else is held.
    if (TKeyDownFilter::IsDrivingKey(key->key())) return true;
  }
  return QObject::eventFilter(watched, event);
}
