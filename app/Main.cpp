/*
 * Hooks the game into the scene module: a class record exposes update by name, and the window may
 * close only while the game allows quitting.
 */
#include "app/Main.h"

#include "lanthorn/Core.h"
#include "lanthorn/Input.h"
#include "lanthorn/Key.h"

Main::Main() {
  lanthorn::Core::setclosehook([this] { return !game.quitdisabled; });
}

Main::~Main() {
  // Cleared on destruction so that the hook never calls into a destroyed Main.
  lanthorn::Core::setclosehook(nullptr);
}

void Main::update() {
  game.update();
  if (lanthorn::Input::justpressed(lanthorn::Key::ESCAPE) && !game.quitdisabled) {
    Game::exitprocess(0);
  }
}

const lanthorn::SceneClass& Main::sceneclass() {
  static const lanthorn::SceneClass cls =
      lanthorn::SceneClass::of<Main>("Main").method("update", &Main::update);
  return cls;
}

void Main::registerclass() {
  lanthorn::Scene::registerclass(sceneclass());
}
