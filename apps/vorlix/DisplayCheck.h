#pragma once
// Whether the window has a display to open on, asked before the application object exists: Qt ends
// the process (abort, status 134) when its platform cannot connect to one, where the program should
// say what is missing and end with status 1.
#include <string>

// Why there is no display for the window, as the words after "no display (", or empty when there
// is one. Only for Qt's X11 platform (xcb), the default unless a Wayland session is there
// (WAYLAND_DISPLAY): the X server that DISPLAY names must accept a connection. Any other platform
// asked for (-platform NAME, QT_QPA_PLATFORM) is Qt's to open or refuse.
std::string MissingDisplay(int argc, const char* const* argv);
