#include "DisplayCheck.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "base/MessageFormat.h"

namespace {

constexpr char SDisplayNotSet[] =
    "DISPLAY is not set; run vorlix in a desktop session, or under a virtual X server: xvfb-run -a vorlix";
constexpr char SNoXServer[] = "cannot connect to the X server of DISPLAY={}; is it running, and may this user use it?";

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// The platform Qt is asked for: the command line's last "-platform NAME" (or "--platform NAME"),
// else QT_QPA_PLATFORM's; empty when neither says. Its options (after a colon) left out.
std::string RequestedPlatform(int argc, const char* const* argv) {
  std::string platform;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) platform = argv[i + 1];
  if (platform.empty() && IsSet("QT_QPA_PLATFORM")) platform = std::getenv("QT_QPA_PLATFORM");
  return platform.substr(0, platform.find(':'));
}

}  // namespace

std::string MissingDisplay(int argc, const char* const* argv) {
  const std::string platform = RequestedPlatform(argc, argv);
  // Qt's default here is X11 (xcb); in a Wayland session, or on another platform asked for (or a
  // list of them to try), Qt's own choice stands.
  if (platform.empty() ? IsSet("WAYLAND_DISPLAY") : platform != "xcb") return {};
  if (!IsSet("DISPLAY")) return SDisplayNotSet;
  // libX11 is loaded anyway (OpenGL's GLX needs it); a connection made and closed at once.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return FormatMessage(SNoXServer, std::getenv("DISPLAY"));
  XCloseDisplay(display);
  return {};
}
