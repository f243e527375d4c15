#include "KeyDownFilter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>

TKeyDownFilter::TKeyDownFilter(QObject* parent) : QObject(parent) {}

void TKeyDownFilter::ReleaseAll() { FKeys.fill(false); }

int TKeyDownFilter::VirtualKeyCode(int qtKey) {
  // Qt's codes for the letters are their upper-case ASCII codes, as are the virtual-key codes.
  return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? qtKey : -1;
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
