/*
 * Keeps a name-to-record registry of scene classes and drives the shared scene list and current
 * index. init must run first and creates the Main scene. change then switches to a scene or
 * creates one, and update forwards each step to the current scene. callscenemethod always acts on
 * the current scene, whatever scene is passed in.
 */
#include "lanthorn/Scene.h"

#include "platform/Error.h"

namespace lanthorn::Scene {

namespace {
std::map<std::string, const SceneClass*>& classes() {
  // A function-local static is built on first use, so registerclass works even when called from
  // other static initialisers.
  static std::map<std::string, const SceneClass*> registry;
  return registry;
}

SceneObject make(const SceneClass& cls) {
  SceneObject scene;
  scene.sceneclass = &cls;
  // A record without create gives a scene whose instance is null.
  if (cls.create) scene.instance = cls.create();
  return scene;
}
}  // namespace

void registerclass(const SceneClass& cls) {
  classes()[cls.name] = &cls;
}

const SceneClass* findclass(const std::string& name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : it->second;
}

void init() {
  scenelist.clear();
  currentscene = 0;
  const SceneClass* main = findclass("Main");
  if (!main) throw platform::Error("ERROR: There is no scene class Main to start with!");
  // The constructor runs while the list is still empty.
  SceneObject scene = make(*main);
  scenelist.push_back(std::move(scene));
}

void update() {
  if (currentscene < 0 || currentscene >= int(scenelist.size())) return;
  // A copy: the method may change the list.
  const SceneObject scene = scenelist[size_t(currentscene)];
  callscenemethod(scene, "update");
}

void change(const SceneClass& cls) {
  for (size_t i = 0; i < scenelist.size(); ++i) {
    if (scenelist[i].sceneclass == &cls) {
      // The index is set before the call, because callscenemethod only reaches the current scene.
      currentscene = int(i);
      const SceneObject scene = scenelist[i];
      callscenemethod(scene, "reset");
      return;
    }
  }
  SceneObject scene = make(cls);
  scenelist.push_back(std::move(scene));
  // The constructor already ran in make before the push, while the previous scene was still
  // current.
  currentscene = int(scenelist.size()) - 1;
}

SceneObject get(const SceneClass& cls) {
  for (const SceneObject& scene : scenelist) {
    // The copy returned shares its instance with the listed scene.
    if (scene.sceneclass == &cls) return scene;
  }
  throw platform::Error("ERROR: Scene has not been created yet!");
}

void callscenemethod(const SceneObject& scene, const std::string& method) {
  if (currentscene < 0 || currentscene >= int(scenelist.size())) return;
  // Keep the current scene alive through the call even if the list changes.
  const SceneObject current = scenelist[size_t(currentscene)];
  if (!current.sceneclass) return;
  try {
    const SceneClass& cls = *current.sceneclass;
    if (auto m = cls.methods.find(method); m != cls.methods.end() && m->second) {
      m->second(current.instance.get());
    } else if (auto f = cls.statics.find(method); f != cls.statics.end() && f->second) {
      f->second();
    }
  } catch (const platform::ArgumentError&) {
    const std::string name = scene.sceneclass ? scene.sceneclass->name : std::string("null");
    throw platform::Error("ERROR: Couldn't call " + name + "." + method +
                          "() without any arguments.");
  }
}

}  // namespace lanthorn::Scene
