#pragma once
// Keeps the OpenGL driver in memory until the process ends.
//
// The driver (Mesa's *_dri.so) is unloaded when the last display connection closes, before the
// leak checker of sanitizer builds runs at exit. Its own small leaks then show up with stack
// frames in "<unknown module>", which no suppression can name. Pinned, they are reported in the
// driver's name, where the suppressions for system libraries catch them. Harmless otherwise.
//
// Call once after the QGuiApplication (or QApplication) exists.
void KeepGLDriverLoaded();
