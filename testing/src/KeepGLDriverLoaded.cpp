#include "testing/KeepGLDriverLoaded.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace {

bool IsDriver(std::string_view path) {
  const std::string_view name = path.substr(path.find_last_of('/') + 1);
  return name.ends_with("_dri.so") || name.starts_with("libgallium");
}

std::vector<std::string> LoadedDrivers() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        if (info->dlpi_name && IsDriver(info->dlpi_name)) {
          static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &drivers);
  return drivers;
}

}  // namespace

void KeepGLDriverLoaded() {
  // A context made current once is what loads the driver.
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!context.create() || !context.makeCurrent(&surface)) return;
  // An extra reference that dlclose never drops; RTLD_NOLOAD only finds what is loaded already.
  for (const std::string& driver : LoadedDrivers()) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  context.doneCurrent();
}
