#include "app/Main.h"

#include "lanthorn/Input.h"
#include "lanthorn/Key.h"
#include "lanthorn/Text.h"

Main::Main() {
  // The input line shows its cursor only while the screen holds no objects.
  lanthorn::Text::objectcount = [] { return static_cast<int>(Game::objects.size()); };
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
