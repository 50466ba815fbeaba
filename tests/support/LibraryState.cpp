/*
 * Puts the library's global module state back to start values so that tests do not depend on their
 * order. resetDrawingModule and resetFrameModules cover what the frame loop touches; Headless and
 * the image screen use them. resetLibrary also shuts the platform down and covers the text, sound,
 * game, catalogue and font state. DriverEnvironment records the SDL and audio variables and
 * restores them. LazyMixer is a sound backend that creates the real mixer only when sound is first
 * loaded or started.
 */
#include "tests/support/LibraryState.h"

#include <cstdlib>

#include "app/Game.h"
#include "app/Main.h"
#include "lanthorn/Debug.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Mouse.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "lanthorn/bitmapFont/BitmapFont.h"
#include "platform/Assets.h"
#include "platform/Capabilities.h"
#include "platform/Font.h"
#include "platform/Lib.h"
#include "platform/Trace.h"
#include "platform/UrlOpener.h"
#include "platform/raster/BandPool.h"

namespace testsupport {

void resetDrawingModule() {
  namespace Gfx = lanthorn::Gfx;
  // Sizes are zeroed here; a logical screen or the library start-up sets them again.
  Gfx::screenwidth = Gfx::screenheight = Gfx::screenwidthmid = Gfx::screenheightmid = 0;
  Gfx::screenscale = Gfx::devicexres = Gfx::deviceyres = Gfx::swidth = Gfx::sheight = 0;
  Gfx::fullscreen = Gfx::clearscreeneachframe = Gfx::skiprender = false;
  Gfx::drawingtoscreen = Gfx::initrun = false;
  Gfx::backbuffer.reset();
  Gfx::drawto.reset();
  Gfx::screen.reset();
  Gfx::gfxstage = nullptr;
  Gfx::render_fps = Gfx::update_fps = 0;
  Gfx::render_fps_max = Gfx::update_fps_max = -1;

  // A new shape is made, rather than the old one cleared, so nothing drawn before carries over.
  Gfx::tempshape = std::make_shared<platform::Shape>();
  Gfx::shapematrix.identity();
  Gfx::_linethickness = 0;
  Gfx::temprotate = Gfx::tx = Gfx::ty = 0;

  Gfx::images.clear();
  Gfx::imageindex.clear();
  Gfx::imagenum = 0;
  Gfx::buffer.reset();
  Gfx::trect = {};
  Gfx::tpoint = {};
  Gfx::alphact = {};
  Gfx::tempxalign = Gfx::tempyalign = 0;
  Gfx::t1 = Gfx::t2 = Gfx::t3 = 0;
  Gfx::reset();

  Gfx::tiles.clear();
  Gfx::tilesetindex.clear();
  Gfx::currenttileset = -1;
  Gfx::currenttilesetname.reset();
  Gfx::animations.clear();
  Gfx::animationindex.clear();
  Gfx::animationnum = 0;
  Gfx::oldtileset.reset();
  Gfx::tempframe = 0;
}

namespace {

void resetInput() {
  namespace Input = lanthorn::Input;
  // Per the existing comment, resetKeys clears state the module keeps internally, which the field
  // clears below cannot reach.
  Input::resetKeys();  // empties the taps the module keeps to itself
  Input::keymap.clear();
  Input::lookup.clear();
  Input::current.clear();
  Input::last.clear();
  Input::keydelay.clear();
  Input::keyheld.clear();
  Input::numletters = 256;
  Input::keycode = 0;
  Input::charcode = 0;
  Input::lastcharcode = 0;
  Input::keybuffer.clear();
  Input::enteredlines.clear();
}

void resetMouse() {
  namespace Mouse = lanthorn::Mouse;
  Mouse::x = Mouse::y = 0;
  Mouse::mousewheel = 0;
  Mouse::mouseoffstage = false;
  Mouse::isdragging = false;
  Mouse::reset();
  Mouse::gotosite.clear();
}

}  // namespace

void resetFrameModules() {
  resetDrawingModule();
  resetInput();
  resetMouse();
  // Emptying the scene list removes the "Main" registration too. Headless and resetLibrary
  // register it again afterwards.
  lanthorn::Scene::scenelist.clear();
  lanthorn::Scene::currentscene = 0;
}

void resetTextModule() {
  namespace T = lanthorn::Text;
  T::fontfile.clear();
  T::fontfileindex.clear();
  T::typeface.clear();
  T::typefaceindex.clear();
  T::currentfont = "null";
  T::currentsize = -1;
  T::currentindex = -1;
  T::textalign = T::LEFT;
  T::textrotate = 0;
  T::textrotatexpivot = 0;
  T::textrotateypivot = 0;
  T::tempxpivot = 0;
  T::tempypivot = 0;
  T::t1 = T::t2 = T::t3 = 0;
  T::fontmatrix.identity();
  T::cachedtext.clear();
  T::cachedtextindex.clear();
  T::cachedtextused.clear();
  T::cacheclock = 0;
  T::cacheindex = 0;
  T::cachelabel.clear();
  T::drawto = nullptr;
  T::inputmaxlength = 0;
  T::inputtext.clear();
  T::lastentry.clear();
  T::input_show = 0;
  T::input_text.clear();
  T::input_response.clear();
  T::input_textxp = T::input_textyp = T::input_responsexp = T::input_responseyp = 0;
  T::input_textcol = T::input_responsecol = 0;
  T::input_cursorglow = 0;
  T::input_font.clear();
  T::input_textsize = 0;
  T::objectcount = nullptr;
  lanthorn::Debug::debuglog.clear();
  lanthorn::Debug::showtest = false;
  // The bitmap fonts registered by name are dropped along with the text caches.
  lanthorn::bitmapFont::BitmapFont::clearFonts();
}

void resetSoundModule() {
  namespace Music = lanthorn::Music;
  Music::songindex.clear();
  Music::musicchan.clear();
  Music::songvolumelevels.clear();
  Music::numsongs = 0;
  Music::effectindex.clear();
  Music::efchan.clear();
  Music::volumelevels.clear();
  Music::numeffects = 0;
  Music::currentsong = "nothing";
  Music::musicchannel = nullptr;
  Music::efchannel.clear();
  Music::currentefchan = 0;
  Music::temptransform.reset();
  Music::globalsound = 1;
  Music::musicfade = 0;
  Music::musicfadein = 0;
  Music::muted = false;
  Music::mutebutton = 0;
  Music::numplays = 0;
  Music::usingtickertext = false;
}

void resetLibrary() {
  // shutdown is called only when the library is running, so this is harmless after a test that
  // never started it.
  if (platform::Lib::running()) platform::Lib::shutdown();
  platform::Lib::setClock(nullptr);
  platform::Lib::setCloseHook(nullptr);
  platform::Capabilities::clearScreenResolution();
  // The fallback 768 x 432 matches the window size Headless asks for.
  platform::Capabilities::setFallbackSize(768, 432);
  platform::UrlOpener::setOpener(nullptr);
  platform::UrlOpener::setProgram("");  // xdg-open
  // The threads that blend shapes, as many as the work pays for.
  platform::setShapeThreads(0);
  platform::setShapeWorkPerThread(0);

  // The modules are reset after the library has stopped, so no frame callback runs against
  // half-reset state.
  resetFrameModules();
  resetTextModule();
  resetSoundModule();
  // No stand-in in the mixer's place; channels still playing go quiet.
  platform::SoundSystem::setBackend(nullptr);
  // This runs after resetFrameModules has emptied the scene list, so "Main" is available again.
  Main::registerclass();
  lanthorn::Random::seed = 0;
  lanthorn::Random::temp = 0;

  Game::objects = std::vector<Thing>{};
  Game::playsound = Game::defaultplaysound;
  Game::exitprocess = Game::defaultexit;

  // An empty catalogue, as before the first is read (the reading of none says so: not here).
  platform::setTraceSink([](const std::string&) {});
  platform::Assets::initializeFrom("");
  platform::setTraceSink(nullptr);
  platform::Assets::clearCache();
  platform::Font::clearRegistry();
}

namespace {

// The variables tests set: the drivers, the disk driver's file and pace, the device ALSA opens,
// the sound server.
constexpr const char* kDriverVariables[] = {"SDL_VIDEODRIVER",   "SDL_AUDIODRIVER",
                                            "SDL_DISKAUDIOFILE", "SDL_DISKAUDIODELAY",
                                            "AUDIODEV",          "PULSE_SERVER"};

}  // namespace

DriverEnvironment::DriverEnvironment() {
  // The last argument 0 keeps any driver already chosen in the environment; dummy is used only
  // when the variable is unset.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (const char* name : kDriverVariables) {
    const char* value = std::getenv(name);
    // An unset variable is recorded as nullopt, so restore can tell it apart from one set to an
    // empty string.
    start_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
}

void DriverEnvironment::restore() const {
  for (const auto& [name, value] : start_) {
    const char* now = std::getenv(name);
    // A variable is set again if it had a value and is now missing or different, and removed if it
    // was unset at the start. Unchanged variables are left alone.
    if (value && (!now || *value != now)) {
      setenv(name, value->c_str(), 1);
    } else if (!value && now) {
      unsetenv(name);
    }
  }
}

LazyMixer::LazyMixer() {
  // The backend is registered for this object's lifetime; the destructor removes it, so the object
  // must outlive any sound use that reaches it.
  platform::SoundSystem::setBackend(this);
}

LazyMixer::~LazyMixer() {
  platform::SoundSystem::setBackend(nullptr);
}

platform::SoundBackend& LazyMixer::mixer() {
  // The real mixer, and so the device, is created on the first load or start only, so a test that
  // never plays sound opens no device.
  if (!mixer_) mixer_ = platform::SoundSystem::makeMixer();
  return *mixer_;
}

std::shared_ptr<platform::SoundBuffer> LazyMixer::load(const std::string& path, bool stream) {
  return mixer().load(path, stream);
}

int LazyMixer::start(const std::shared_ptr<platform::SoundBuffer>& buffer, double startMs,
                     int times, const platform::SoundTransform& transform) {
  return mixer().start(buffer, startMs, times, transform);
}

void LazyMixer::stop(int voice) {
  // Before the mixer exists no voice can have been started, so stop, setTransform and checkDevice
  // do nothing.
  if (mixer_) mixer_->stop(voice);
}

void LazyMixer::setTransform(int voice, const platform::SoundTransform& transform) {
  if (mixer_) mixer_->setTransform(voice, transform);
}

std::vector<int> LazyMixer::takeFinished() {
  // With no mixer, no voice can have finished, so the list is empty.
  return mixer_ ? mixer_->takeFinished() : std::vector<int>{};
}

void LazyMixer::checkDevice() {
  if (mixer_) mixer_->checkDevice();
}

}  // namespace testsupport
