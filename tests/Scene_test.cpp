/*
 * Checks how lanthorn::Scene keeps its scenes: init builds the registered Main scene, change finds
 * or makes a scene and makes it current, update calls the current scene's update, get returns a
 * made scene's instance, and callscenemethod runs a named method. The scene types append each
 * constructor and method call to the shared calls list, so every test compares the exact order of
 * what happened. Every SceneClass is a function-local static, so each call hands back the same
 * object. SetUp clears calls and registers First as Main; TearDown empties scenelist, sets
 * currentscene back to 0 and calls Main::registerclass.
 */
#include "lanthorn/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Main.h"
#include "platform/Error.h"
#include "tests/support/LibraryState.h"

namespace {

namespace Scene = lanthorn::Scene;
using lanthorn::SceneClass;

// What the scenes did, in order.
std::vector<std::string> calls;

struct First {
  First() { calls.push_back("First()"); }
  void update() { calls.push_back("First.update"); }
  void reset() { calls.push_back("First.reset"); }
};
struct Second {
  Second() { calls.push_back("Second()"); }
  void update() { calls.push_back("Second.update"); }
  void reset() { calls.push_back("Second.reset"); }
};
// Its update is a static function of the class; it has no reset.
struct Static {};
// Its update calls something with the wrong number of arguments, or fails otherwise.
struct Failing {
  void wrongArguments() { throw platform::ArgumentError("Invalid number of arguments"); }
  void other() { throw platform::Error("ERROR: something else"); }
};

// Records the length of the scene list while it is made.
struct Probe {
  // Reading the list's size inside the constructor shows whether init builds Main before or after
  // appending it.
  Probe() { sizeAtConstruction = int(Scene::scenelist.size()); }
  static inline int sizeAtConstruction = -1;
};

const SceneClass& firstClass() {
  static const SceneClass c =
      SceneClass::of<First>("Main").method("update", &First::update).method("reset", &First::reset);
  return c;
}
const SceneClass& secondClass() {
  static const SceneClass c = SceneClass::of<Second>("Second")
                                  .method("update", &Second::update)
                                  .method("reset", &Second::reset);
  return c;
}
const SceneClass& staticClass() {
  static const SceneClass c = SceneClass::of<Static>("Static").staticfunction(
      "update", [] { calls.push_back("Static.update"); });
  return c;
}
// Also named "Main", so registering it in a test replaces First as the scene init builds.
const SceneClass& failingClass() {
  static const SceneClass c = SceneClass::of<Failing>("Main")
                                  .method("update", &Failing::wrongArguments)
                                  .method("reset", &Failing::other);
  return c;
}

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetFrameModules();
    calls.clear();
    Scene::registerclass(firstClass());
  }
  void TearDown() override {
    Scene::scenelist.clear();
    Scene::currentscene = 0;
    Main::registerclass();
  }
};

// Init builds Main while the list is still empty (size 0 during construction) and sets
// currentscene to 0, although it was 3.
TEST_F(Scenes, InitMakesMainWhileTheListIsEmpty) {
  static const SceneClass probe = SceneClass::of<Probe>("Main");
  Scene::registerclass(probe);
  Scene::currentscene = 3;
  Scene::init();
  EXPECT_EQ(Probe::sizeAtConstruction, 0);
  ASSERT_EQ(Scene::scenelist.size(), 1u);
  EXPECT_EQ(Scene::scenelist[0].sceneclass, &probe);
  EXPECT_EQ(Scene::currentscene, 0);
  Scene::update();  // no update method: nothing happens
}

TEST_F(Scenes, UpdateCallsTheCurrentScene) {
  Scene::init();
  Scene::update();
  Scene::update();
  EXPECT_EQ(calls, (std::vector<std::string>{"First()", "First.update", "First.update"}));
}

// Changing to a class not yet made constructs and appends it without a reset; changing to a made
// one, current or not, resets it and makes its index current, so the list stays at two.
TEST_F(Scenes, ChangeMakesNewScenesAndResetsExistingOnes) {
  Scene::init();
  Scene::change(secondClass());  // new: made, appended, current, no reset
  EXPECT_EQ(Scene::currentscene, 1);
  Scene::update();
  Scene::change(secondClass());  // the current one again: reset
  Scene::change(firstClass());   // back to the earlier one by its index
  EXPECT_EQ(Scene::currentscene, 0);
  EXPECT_EQ(Scene::scenelist.size(), 2u);
  Scene::update();
  Scene::change(secondClass());  // found again, not made again
  EXPECT_EQ(calls, (std::vector<std::string>{"First()", "Second()", "Second.update", "Second.reset",
                                             "First.reset", "First.update", "Second.reset"}));
}

TEST_F(Scenes, GetReturnsTheInstanceOrRaises) {
  Scene::init();
  Scene::change(secondClass());
  // Get returns the very instance stored in the list, not a new one.
  const lanthorn::SceneObject second = Scene::get(secondClass());
  EXPECT_EQ(second.instance, Scene::scenelist[1].instance);
  EXPECT_EQ(Scene::get(firstClass()).instance, Scene::scenelist[0].instance);
  try {
    Scene::get(staticClass());
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "ERROR: Scene has not been created yet!");
  }
}

TEST_F(Scenes, StaticUpdateIsCalledAndMissingMethodsAreSkipped) {
  Scene::init();
  Scene::change(staticClass());
  Scene::update();
  Scene::update();
  // A class with only a static update gets no instance call, and a method it lacks is skipped
  // without error.
  Scene::callscenemethod(Scene::scenelist[1], "reset");  // none: skipped silently
  Scene::callscenemethod(Scene::scenelist[1], "nosuchmethod");
  EXPECT_EQ(calls, (std::vector<std::string>{"First()", "Static.update", "Static.update"}));
}

// The ArgumentError handler comes first, so an ArgumentError that was not replaced fails here even
// if it is also a platform::Error.
TEST_F(Scenes, ArgumentErrorsBecomeTheLibraryText) {
  Scene::registerclass(failingClass());
  Scene::init();
  try {
    Scene::update();
    FAIL() << "no error";
  } catch (const platform::ArgumentError&) {
    FAIL() << "the ArgumentError was not replaced";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "ERROR: Couldn't call Main.update() without any arguments.");
  }
  // Any other error passes on unchanged.
  try {
    Scene::callscenemethod(Scene::scenelist[0], "reset");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_STREQ(e.what(), "ERROR: something else");
  }
}

// Update on an empty list, and with currentscene at 5 or -1 outside the one-scene list, calls
// nothing; only First's constructor was recorded.
TEST_F(Scenes, EmptyListOrIndexOutsideDoesNothing) {
  Scene::update();
  Scene::init();
  Scene::currentscene = 5;
  Scene::update();
  Scene::currentscene = -1;
  Scene::update();
  EXPECT_EQ(calls, (std::vector<std::string>{"First()"}));
}

}  // namespace
