#pragma once

// Sound effects and one looping song, with a master volume, fades and an M-key mute.
//
// Effects and songs are registered under a name with a volume level; a name maps to an index
// into tables that only grow (registering a name again points it at the new entry). A name that
// is not registered looks up index 0. Effects play on 16 slots used in turn; the song plays on
// its own channel and starts again from its beginning whenever it ends. An entry whose asset
// was missing is empty: playing it, or stopping or fading before any song has played, does
// nothing.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Sound.h"

namespace lanthorn::Music {

inline constexpr int kEffectSlots = 16;

inline std::map<std::string, int> songindex;
inline std::vector<std::shared_ptr<platform::Sound>> musicchan;
inline std::vector<double> songvolumelevels;
inline int numsongs = 0;

inline std::map<std::string, int> effectindex;
inline std::vector<std::shared_ptr<platform::Sound>> efchan;
inline std::vector<double> volumelevels;
inline int numeffects = 0;

// The current song's name, or "nothing".
inline std::string currentsong = "nothing";
// The channel of the current (or last) song; null before the first song starts.
inline std::shared_ptr<platform::SoundChannel> musicchannel;
// Slot i holds the channel last started in it.
inline std::vector<std::shared_ptr<platform::SoundChannel>> efchannel;
inline int currentefchan = 0;
// The transform last made by playsound or stopsound.
inline std::optional<platform::SoundTransform> temptransform;

inline double globalsound = 1;
inline int musicfade = 0;
inline int musicfadein = 0;
inline bool muted = false;
inline int mutebutton = 0;
inline int numplays = 0;
inline bool usingtickertext = false;

// Resets the counters and the playing state (not the tables, nor musicfadein and mutebutton).
void init();

// Registers "data/music/" + songname + ".ogg" (streamed) under songname.
void loadsong(const std::string& songname, double volume = 1);
// Registers "data/sounds/" + soundname + ".ogg" (decoded once) under soundname.
void loadsound(const std::string& soundname, double volume = 1);

// Makes songname the current song and starts it looping, time whole seconds in (wrapped by the
// song's length). The current song again does nothing; "nothing" stops the song.
void play(const std::string& songname, int time = 0);
void stop();
// stop, as an event listener.
void stopmusic(platform::Event& event);
// The "soundComplete" listener of the song's channel: starts the current song again from 0.
// A completion from any channel but the current song's is ignored.
void loopmusic(platform::Event& event);

// Starts the effect offset milliseconds in, on the next of the 16 slots. The channel that was
// in the slot plays on.
void playsound(const std::string& soundname, int offset = 0);
// Silences the effect slots; their channels play on at volume 0.
void stopsound();

// Starts a fade-out of the song (31 steps) unless one runs.
void fadeout();
// One step of the fade-out and then of the fade-in; for a caller that uses fades.
void processmusic();
void processmusicfade();
void processmusicfadein();
// The M-key mute with its volume ramp; for a caller that uses it, once per step.
void processmute();
// Sets the current song's channel volume again from its level and the master volume.
void updateallvolumes();

}  // namespace lanthorn::Music
