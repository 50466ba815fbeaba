#pragma once

#include "app/Game.h"
#include "lanthorn/Scene.h"

// The first and only scene: made by the scene module from its class at start-up, its update
// called by name once a step. It owns the one game.
class Main {
 public:
  // Creates the game; the logical screen, the draw targets, sound and text already exist. While
  // it lives, the window manager cannot close the window in exhibition mode.
  Main();
  ~Main();
  Main(const Main&) = delete;
  Main& operator=(const Main&) = delete;

  // One step of the application: the game's step, then Escape ends the process with status 0
  // unless exhibition mode is on.
  void update();

  // The class record the scene module makes Main from.
  static const lanthorn::SceneClass& sceneclass();
  // Makes Main known to the scene module as the class "Main".
  static void registerclass();

  Game game;
};
