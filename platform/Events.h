#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class EventDispatcher;

struct Event {
  explicit Event(std::string t) : type(std::move(t)) {}
  virtual ~Event() = default;

  std::string type;
  EventDispatcher* target = nullptr;
  bool propagationStopped = false;

  void stopPropagation() { propagationStopped = true; }
};

struct KeyboardEvent : Event {
  using Event::Event;
  int keyCode = 0;
  int charCode = 0;
  bool altKey = false;
  bool ctrlKey = false;
  bool shiftKey = false;
};

struct MouseEvent : Event {
  using Event::Event;
  double stageX = 0;
  double stageY = 0;
  int delta = 0;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

namespace EventType {
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
inline constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
inline constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
inline constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";
inline constexpr const char* MOUSE_WHEEL = "mouseWheel";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* MOUSE_LEAVE = "mouseLeave";
inline constexpr const char* SOUND_COMPLETE = "soundComplete";
inline constexpr const char* RESIZE = "resize";
}  // namespace EventType

// Listeners are called in the order they were added. addEventListener returns an id that
// removeEventListener takes (C++ functions cannot be compared the way the framework compares
// its closures). Listeners added or removed during a dispatch take effect after it.
class EventDispatcher {
 public:
  using Listener = std::function<void(Event&)>;

  virtual ~EventDispatcher() = default;

  int addEventListener(const std::string& type, Listener listener);
  void removeEventListener(const std::string& type, int id);
  bool hasEventListener(const std::string& type) const;
  // Calls the listeners of event.type in order; returns false when propagation was stopped.
  bool dispatchEvent(Event& event);

 private:
  struct Entry {
    int id;
    std::string type;
    Listener listener;
    bool removed = false;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace platform
