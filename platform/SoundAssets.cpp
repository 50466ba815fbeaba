// The asset store's sounds: effects decoded once, songs opened for streaming, both cached by id.

#include <map>
#include <utility>

#include "platform/Assets.h"
#include "platform/Sound.h"
#include "platform/Trace.h"

namespace platform::Assets {

namespace {

// A sound with the backend generation it was loaded under; an entry from an earlier generation
// counts as absent, so its sound is loaded again through the backend now in place.
struct Cached {
  int generation;
  std::shared_ptr<Sound> sound;
};

std::shared_ptr<Sound> loadSound(const std::string& id, bool stream) {
  // Keyed by id and stream flag, so one id fetched both as effect and as song gives two entries.
  static std::map<std::pair<std::string, bool>, Cached> cache;
  const std::string type = getType(id);
  if (type != "SOUND" && type != "MUSIC") {
    trace("There is no sound asset with the id \"" + id + "\"");
    return nullptr;
  }
  const int generation = SoundSystem::backendGeneration();
  const auto key = std::make_pair(id, stream);
  if (auto it = cache.find(key); it != cache.end() && it->second.generation == generation) {
    return it->second.sound;
  }
  std::shared_ptr<SoundBuffer> buffer = SoundSystem::backend().load(getPath(id), stream);
  // A failed load is not cached, so the next call for the id tries the file again.
  if (!buffer) return nullptr;
  auto sound = std::make_shared<Sound>(std::move(buffer));
  cache[key] = {generation, sound};
  return sound;
}

}  // namespace

std::shared_ptr<Sound> getSound(const std::string& id) {
  return loadSound(id, false);
}

std::shared_ptr<Sound> getMusic(const std::string& id) {
  return loadSound(id, true);
}

}  // namespace platform::Assets
