#include "platform/VideoDriver.h"

#include <filesystem>
#include <system_error>

namespace platform::VideoDriver {

namespace {

// Whether a Wayland compositor could be reached at all: the Wayland library finds one through a
// socket it is handed, a socket path given whole, or a name in XDG_RUNTIME_DIR.
bool waylandReachable() {
  if (SDL_getenv("WAYLAND_SOCKET")) return true;
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  if (display && display[0] == '/') return true;
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  return runtime && runtime[0] == '/';
}

// Every video driver SDL has, in its own order, but one, as a list for SDL_HINT_VIDEODRIVER.
std::string videoDriversBut(const std::string& left) {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (!name || SDL_strcasecmp(name, left.c_str()) == 0) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

}  // namespace

int start(Uint32 subsystems) {
  const bool skipWayland = !SDL_GetHint(SDL_HINT_VIDEODRIVER) && !waylandReachable();
  if (skipWayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversBut("wayland").c_str());
  const int started = SDL_Init(subsystems);
  if (skipWayland) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  return started;
}

bool windowless(const std::string& driver) {
  return SDL_strcasecmp(driver.c_str(), "dummy") == 0 ||
         SDL_strcasecmp(driver.c_str(), "offscreen") == 0 ||
         SDL_strcasecmp(driver.c_str(), "evdev") == 0;
}

bool askedFor(const std::string& driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked) return false;
  const std::string list = asked;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    if (SDL_strcasecmp(list.substr(begin, end - begin).c_str(), driver.c_str()) == 0) return true;
    begin = end + 1;
  }
  return false;
}

bool headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen");
}

bool graphicsDevice() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

}  // namespace platform::VideoDriver
