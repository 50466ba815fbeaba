#include "app/Main.h"

#include "lanthorn/Input.h"
#include "lanthorn/Key.h"
#include "lanthorn/Text.h"
#include "platform/Lib.h"

Main::Main() = default;

void Main::update() {
  // Until the game lands: the centred input line with an empty prompt, in the font and anchor
  // the game leaves at the end of each step; an entry is taken and goes nowhere.
  lanthorn::Text::setfont("default", 2);
  lanthorn::Text::align(lanthorn::Text::CENTER);
  if (lanthorn::Text::input(lanthorn::Text::CENTER, lanthorn::Text::CENTER, "")) {
    lanthorn::Text::getinput();
  }
  if (lanthorn::Input::justpressed(lanthorn::Key::ESCAPE)) platform::Lib::exit(0);
}

const lanthorn::SceneClass& Main::sceneclass() {
  static const lanthorn::SceneClass cls =
      lanthorn::SceneClass::of<Main>("Main").method("update", &Main::update);
  return cls;
}

void Main::registerclass() {
  lanthorn::Scene::registerclass(sceneclass());
}
