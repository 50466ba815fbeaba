#include "lanthorn/Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "lanthorn/Input.h"
#include "lanthorn/Key.h"
#include "lanthorn/Text.h"
#include "platform/Assets.h"

namespace lanthorn::Music {

namespace {

// The loop listener and the channel it was added to, so that it can be taken off again.
struct LoopListener {
  platform::SoundChannel* channel = nullptr;
  int id = 0;
};
LoopListener loop;

int songof(const std::string& name) {
  auto it = songindex.find(name);
  return it == songindex.end() ? 0 : it->second;
}

int effectof(const std::string& name) {
  auto it = effectindex.find(name);
  return it == effectindex.end() ? 0 : it->second;
}

// A level past the end of its table is 0.
double levelof(const std::vector<double>& levels, int i) {
  return i >= 0 && i < static_cast<int>(levels.size()) ? levels[i] : 0;
}

// The sound of an index; null when the entry is empty or there is none.
std::shared_ptr<platform::Sound> entryof(const std::vector<std::shared_ptr<platform::Sound>>& t,
                                         int i) {
  return i >= 0 && i < static_cast<int>(t.size()) ? t[i] : nullptr;
}

void setvolume(const std::shared_ptr<platform::SoundChannel>& channel, double volume) {
  if (channel) channel->setSoundTransform(platform::SoundTransform(volume, 0));
}

void removeloop() {
  if (musicchannel && loop.channel == musicchannel.get()) {
    musicchannel->removeEventListener(platform::EventType::SOUND_COMPLETE, loop.id);
  }
  loop = {};
}

// Starts song i at startMs on a new channel at the song's level, with the loop listener. An
// empty entry leaves no channel. The channel starts at its volume: set afterwards, the mixer
// could play its first milliseconds at full volume.
void startsong(int i, double startMs) {
  musicchannel = nullptr;
  const auto sound = entryof(musicchan, i);
  if (!sound) return;
  const platform::SoundTransform transform(levelof(songvolumelevels, i) * globalsound, 0);
  musicchannel = sound->play(startMs, 0, &transform);
  loop.channel = musicchannel.get();
  loop.id = musicchannel->addEventListener(platform::EventType::SOUND_COMPLETE, &loopmusic);
}

}  // namespace

void init() {
  // The mixer's "soundComplete" events arrive through the event loop.
  platform::SoundSystem::attachToEventLoop();
  numsongs = 0;
  numeffects = 0;
  currentsong = "nothing";
  currentefchan = 0;
  globalsound = 1;
  musicfade = 0;
  muted = false;
  numplays = 0;
  usingtickertext = false;
}

void loadsong(const std::string& songname, double volume) {
  songindex[songname] = numsongs;
  songvolumelevels.push_back(volume);
  musicchan.push_back(platform::Assets::getMusic("data/music/" + songname + ".ogg"));
  numsongs++;
}

void loadsound(const std::string& soundname, double volume) {
  effectindex[soundname] = numeffects;
  volumelevels.push_back(volume);
  efchan.push_back(platform::Assets::getSound("data/sounds/" + soundname + ".ogg"));
  numeffects++;
}

void play(const std::string& songname, int time) {
  if (songname == currentsong) return;
  if (currentsong != "nothing" && musicchannel) {
    musicchannel->stop();
    removeloop();
  }
  if (songname == "nothing") {
    currentsong = "nothing";
    return;
  }
  currentsong = songname;
  const int i = songof(songname);
  const auto sound = entryof(musicchan, i);
  // The seconds become whole milliseconds as a 32-bit integer; the real remainder by the length
  // keeps the dividend's sign, so a start past the end wraps into the song.
  const auto product = static_cast<std::int32_t>(static_cast<std::int64_t>(time) * 1000);
  const double length = sound ? sound->length() : 0;
  startsong(i, length > 0 ? std::fmod(static_cast<double>(product), length) : 0);
}

void stop() {
  if (musicchannel) musicchannel->stop();
  currentsong = "nothing";
}

void stopmusic(platform::Event&) {
  stop();
}

void loopmusic(platform::Event& event) {
  // Only the end of the current song's channel loops it: a channel that was stopped, or one
  // that another song replaced, never starts a song again.
  if (!musicchannel || event.target != musicchannel.get()) return;
  removeloop();
  if (currentsong == "nothing") return;
  startsong(songof(currentsong), 0);
}

void playsound(const std::string& soundname, int offset) {
  const int i = effectof(soundname);
  const auto sound = entryof(efchan, i);
  if (!sound) return;
  temptransform = platform::SoundTransform(levelof(volumelevels, i) * globalsound, 0);
  const int s = currentefchan;
  // The slot's transform goes with the start, so that not a sample plays louder.
  auto channel = sound->play(offset, 0, &*temptransform);
  if (s < static_cast<int>(efchannel.size())) {
    efchannel[s] = channel;
  } else {
    efchannel.push_back(channel);
  }
  currentefchan++;
  if (currentefchan > kEffectSlots - 1) currentefchan = 0;
}

void stopsound() {
  temptransform = platform::SoundTransform(0, 0);
  const int slots = std::min(kEffectSlots, static_cast<int>(efchannel.size()));
  for (int s = 0; s < slots; s++) {
    if (efchannel[s]) efchannel[s]->setSoundTransform(*temptransform);
  }
}

void fadeout() {
  if (musicfade == 0) musicfade = 31;
}

void processmusic() {
  if (musicfade > 0) processmusicfade();
  if (musicfadein > 0) processmusicfadein();
}

void processmusicfade() {
  musicfade--;
  if (musicfade > 0) {
    setvolume(musicchannel, musicfade / 30.0 * globalsound);
  } else {
    if (musicchannel) musicchannel->stop();
    currentsong = "nothing";
  }
}

void processmusicfadein() {
  musicfadein--;
  if (musicfadein > 0) {
    setvolume(musicchannel, (60 - musicfadein) / 60.0 * globalsound);
  } else {
    setvolume(musicchannel, globalsound);
  }
}

void processmute() {
  if (!Text::input_show) {
    if (Input::justpressed(Key::M) && mutebutton <= 0) {
      muted = !muted;
      mutebutton = 2;
    }
    if (mutebutton > 0 && !Input::pressed(Key::M)) mutebutton--;
  }
  if (muted) {
    if (globalsound == 1) {
      globalsound = 0;
      updateallvolumes();
    }
  } else if (globalsound < 1) {
    globalsound = std::min(1.0, globalsound + 0.05);
    updateallvolumes();
  }
}

void updateallvolumes() {
  if (currentsong == "nothing") return;
  setvolume(musicchannel, levelof(songvolumelevels, songof(currentsong)) * globalsound);
}

}  // namespace lanthorn::Music
