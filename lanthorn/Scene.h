#pragma once

// Scenes: the application's scene objects and the index of the current one. The library knows a
// scene only by its class record and the names of its methods: it calls "update" once a step
// and "reset" when an existing scene is made current again, always without arguments, and does
// nothing when a scene has no such method.
//
// A scene class registers a SceneClass record (see registerclass); the library makes the class
// named "Main" in init. For example:
//
//   const lanthorn::SceneClass& Main::sceneclass() {
//     static const lanthorn::SceneClass cls =
//         lanthorn::SceneClass::of<Main>("Main").method("update", &Main::update);
//     return cls;
//   }
//   ... lanthorn::Scene::registerclass(Main::sceneclass());

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lanthorn {

// What the library knows of a scene class: its name, how to make an instance with no
// arguments, and its no-argument methods and static functions by name. Two scenes have the same
// class when they were made from the same record.
struct SceneClass {
  std::string name;
  std::function<std::shared_ptr<void>()> create;
  std::map<std::string, std::function<void(void* instance)>> methods;
  std::map<std::string, std::function<void()>> statics;

  // The record of a class T made with std::make_shared<T>().
  template <class T>
  static SceneClass of(std::string className) {
    SceneClass cls;
    cls.name = std::move(className);
    cls.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return cls;
  }

  // Adds a method called on the instance.
  template <class T>
  SceneClass& method(const std::string& methodName, void (T::*fn)()) {
    methods[methodName] = [fn](void* instance) { (static_cast<T*>(instance)->*fn)(); };
    return *this;
  }

  // Adds a static function of the class.
  SceneClass& staticfunction(const std::string& functionName, std::function<void()> fn) {
    statics[functionName] = std::move(fn);
    return *this;
  }
};

// One scene: an instance and the class it was made from.
struct SceneObject {
  const SceneClass* sceneclass = nullptr;
  std::shared_ptr<void> instance;

  // The instance as a T; the caller knows the class.
  template <class T>
  T* as() const {
    return static_cast<T*>(instance.get());
  }
};

namespace Scene {

// Every scene made so far, in the order they were made.
inline std::vector<SceneObject> scenelist;
// Index of the current scene in scenelist.
inline int currentscene = 0;

// Makes a class known by its name (the record must live as long as the program; registering a
// name again points it at the new record). The application registers "Main" at start-up.
void registerclass(const SceneClass& cls);
// The registered class of that name, or null.
const SceneClass* findclass(const std::string& name);

// A new empty scene list with index 0, then one instance of the registered class "Main",
// appended after its constructor has run. Raises an "ERROR: " text when no "Main" is registered.
void init();
// Calls "update" on the current scene.
void update();
// Makes the first scene of that class current and calls its "reset"; with no scene of that
// class, makes one, appends it and makes it current without calling "reset".
void change(const SceneClass& cls);
// The first scene of that class; raises "ERROR: Scene has not been created yet!" when none.
SceneObject get(const SceneClass& cls);
// Calls the no-argument method of that name on the current scene (its own method first, then a
// static function of its class; nothing when it has neither). An ArgumentError raised by the
// call becomes "ERROR: Couldn't call <class of scene>.<method>() without any arguments.".
void callscenemethod(const SceneObject& scene, const std::string& method);

}  // namespace Scene
}  // namespace lanthorn
