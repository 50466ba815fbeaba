#include "lanthorn/Core.h"

#include <cmath>
#include <utility>

#include "lanthorn/Convert.h"
#include "lanthorn/Debug.h"
#include "lanthorn/Gfx.h"
#include "lanthorn/Input.h"
#include "lanthorn/Mouse.h"
#include "lanthorn/Music.h"
#include "lanthorn/Random.h"
#include "lanthorn/Scene.h"
#include "lanthorn/Text.h"
#include "platform/Lib.h"
#include "platform/Shape.h"
#include "platform/Sys.h"

namespace lanthorn {

namespace {

// Ticks that come before the backlog can reach a whole period find nothing to do: the timer
// need not wake the loop for them. A millisecond is kept in hand, as a tick reads the clock a
// little after the loop has.
void skipidleticks(Core& core) {
  if (core._timer) core._timer->skipUntil(core._last + (core._rate - core._delta) - 1);
}

}  // namespace

Core::Core() {
  TARGETFRAMERATE = 30;
  Gfx::initrun = true;
  init();
}

Core::~Core() = default;

void Core::init() {
  maxelapsed = 0.0333;
  _delta = 0;
  maxframeskip = 5;
  tickrate = 20;
  if (Gfx::initrun) {
    addedlistener_ = addEventListener(platform::EventType::ADDED_TO_STAGE,
                                      [this](platform::Event& e) { addedtostage(e); });
    platform::Lib::current()->addChild(this);
  } else {
    loaded();
  }
}

void Core::addedtostage(platform::Event&) {
  removeEventListener(platform::EventType::ADDED_TO_STAGE, addedlistener_);
  loaded();
}

void Core::loaded() {
  // A whole number from 0 up to, but not including, 233280 (a drawn 0 never seeds the generator).
  Random::startupseed(static_cast<int>(platform::Sys::random() * 233280));
  if (Gfx::initrun) {
    Input::init(stage());
    Mouse::init(stage());
  }
  Gfx::init(stage());
  Music::init();
  Gfx::resizescreen(284.0, 216.0, 2);
  Text::setfont("default", 2.0);
  Scene::init();
  _rate = 1000.0 / TARGETFRAMERATE;
  _skip = _rate * (maxframeskip + 1);
  _last = _prev = platform::Lib::milliseconds();
  if (_timer) _timer->stop();
  _timer = std::make_unique<platform::Timer>(tickrate);
  _timer->run = [this] { ontimer(); };
  Gfx::update_fps = Gfx::render_fps = 0;
  _framesthissecond_counter = -1;
  Gfx::initrun = false;
}

void Core::ontimer() {
  Gfx::skiprender = false;
  _skipedupdate = 0;
  _time = platform::Lib::milliseconds();
  _delta += _time - _last;
  _last = _time;
  if (_framesthissecond_counter == -1) _framesthissecond_counter = _time;
  if (_delta < _rate) {
    skipidleticks(*this);
    return;
  }
  _gametime = std::trunc(_time);
  if (_delta > _skip) _delta = _skip;
  while (_delta >= _rate) {
    _updatetime = _time;
    _delta -= _rate;
    _prev = _time;
    if (Gfx::clearscreeneachframe) Gfx::skiprender = true;
    _skipedupdate += 1;
    if (_skipedupdate > 1) doupdate();
    _time = platform::Lib::milliseconds();
  }
  _rendertime = _time;
  Gfx::skiprender = false;
  doupdate();
  Gfx::render_fps += 1;
  if (_rendertime - _framesthissecond_counter > 1000) {
    _framesthissecond_counter = platform::Lib::milliseconds();
    Gfx::update_fps_max = Gfx::update_fps;
    Gfx::render_fps_max = Gfx::render_fps;
    Gfx::update_fps = 0;
    Gfx::render_fps = 0;
  }
  _time = platform::Lib::milliseconds();
  skipidleticks(*this);
}

void Core::doupdate() {
  Gfx::update_fps += 1;
  platform::MovieClip* root = platform::Lib::current();
  // The pointer in logical pixels: through the factor and offset the picture is shown with.
  const double scale = Gfx::screenscale;
  double mx = root->mouseX / scale, my = root->mouseY / scale;
  if (Gfx::screen) platform::Lib::stageToLocal(*Gfx::screen, root->mouseX, root->mouseY, mx, my);
  Mouse::update(Convert::toint(mx), Convert::toint(my));
  Input::update();
  if (!Gfx::skiprender) {
    if (Gfx::drawto) Gfx::drawto->lock();
    if (Gfx::clearscreeneachframe) Gfx::clearscreen();
  }
  Scene::update();
  if (!Gfx::skiprender) {
    Text::drawstringinput();
    Debug::showlog();
    if (Gfx::drawto) Gfx::drawto->unlock();
  }
  Mouse::mousewheel = 0;
  platform::shapesFrameDone();
}

void Core::exit(int status) {
  platform::Lib::exit(status);
}

void Core::setclosehook(std::function<bool()> hook) {
  platform::Lib::setCloseHook(std::move(hook));
}

}  // namespace lanthorn
