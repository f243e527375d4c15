#pragma once
// The keys and mouse buttons held during a mouse event, as one byte of flags.
#include <cstdint>

#include <Qt>

using TShiftState = std::uint8_t;

enum TShiftStateFlag : TShiftState {
  ssShift = 1,
  ssAlt = 2,
  ssCtrl = 4,
  ssLeft = 8,
  ssRight = 16,
  ssMiddle = 32,
  ssDouble = 64,
};

// Keys and buttons other than these flags (Meta, extra mouse buttons) are left out.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick = false);
