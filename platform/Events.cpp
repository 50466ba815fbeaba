#include "platform/Events.h"

#include <algorithm>

namespace platform {

int EventDispatcher::addEventListener(const std::string& type, Listener listener) {
  const int id = nextId_++;
  listeners_.push_back({id, type, std::move(listener)});
  return id;
}

void EventDispatcher::removeEventListener(const std::string& type, int id) {
  for (Entry& e : listeners_) {
    if (e.id == id && e.type == type) e.removed = true;
  }
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Entry& e) { return !e.removed && e.type == type; });
}

bool EventDispatcher::dispatchEvent(Event& event) {
  event.target = this;
  // Snapshot the ids so that listeners added during the dispatch wait for the next one.
  std::vector<int> ids;
  for (const Entry& e : listeners_) {
    if (!e.removed && e.type == event.type) ids.push_back(e.id);
  }
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [&](const Entry& e) { return e.id == id; });
    if (it == listeners_.end() || it->removed) continue;
    Listener fn = it->listener;  // the entry may move if a listener adds another
    fn(event);
  }
  std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
  return !event.propagationStopped;
}

}  // namespace platform
