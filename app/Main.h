#pragma once

#include "lanthorn/Scene.h"

// The first and only scene: made by the scene module from its class at start-up, its update
// called by name once a step.
class Main {
 public:
  Main();

  // One step of the application.
  void update();

  // The class record the scene module makes Main from.
  static const lanthorn::SceneClass& sceneclass();
  // Makes Main known to the scene module as the class "Main".
  static void registerclass();
};
