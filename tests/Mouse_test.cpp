/*
 * Tests the mouse module's button states, queries, stage-leave handling, wheel, pending-address
 * opening and listener removal, driving it with synthetic keyboard and mouse events on a stage.
 * The module keeps its state in namespace-level globals, so the fixture resets them and
 * re-registers listeners around each test. In every step, events are dispatched first, then
 * Mouse::update advances the states, then the test reads them. A state of 2 reads as clicked and
 * held, 1 as held, -1 as released and 0 as none.
 */
#include "lanthorn/Mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lanthorn/Input.h"
#include "platform/DisplayObject.h"
#include "platform/Events.h"
#include "platform/UrlOpener.h"

namespace Mouse = lanthorn::Mouse;

namespace {

// Each test gets a fresh stage with the input and mouse listeners on it, and the URL opener
// records addresses in opened instead of opening them.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlive a test, so they are cleared before listeners can touch them.
    Mouse::mousewheel = 0;
    Mouse::mouseoffstage = false;
    Mouse::isdragging = false;
    Mouse::gotosite.clear();
    lanthorn::Input::init(&stage);
    Mouse::init(&stage);
    platform::UrlOpener::setOpener([this](const std::string& url) { opened.push_back(url); });
  }
  void TearDown() override {
    // Listeners come off in the reverse order they went on, and resetKeys drops a Control left
    // held by a test.
    Mouse::unload(&stage);
    lanthorn::Input::unload(&stage);
    lanthorn::Input::resetKeys();
    platform::UrlOpener::setOpener({});
  }

  // Key code 17 with ctrlKey set reaches the input module as Control, which the mouse consults
  // when the left button is pressed.
  void control(bool down) {
    platform::KeyboardEvent event(down ? "keyDown" : "keyUp");
    event.keyCode = 17;
    event.ctrlKey = down;
    stage.dispatchEvent(event);
  }

  void fire(const std::string& type, int delta = 0) {
    platform::MouseEvent event(type);
    event.delta = delta;
    stage.dispatchEvent(event);
  }

  platform::Stage stage;
  std::vector<std::string> opened;
};

// Button states as the steps see them: events arrive, then the step's update runs, then the
// step reads the states.
struct Step {
  std::vector<const char*> events;
  // Expected states after the step's update, in the 2, 1, -1, 0 coding the overview gives.
  int left, middle, right;
};
struct Case {
  const char* name;
  std::vector<Step> steps;
};

// For example, two mouseDown events with no update between give 1, not 2: the second press sees
// the button already down.
TEST_F(MouseTest, ButtonStatesAdvanceOncePerStep) {
  const Case cases[] = {
      {"press, then two steps", {{{"mouseDown"}, 2, 0, 0}, {{}, 1, 0, 0}, {{}, 1, 0, 0}}},
      {"release: one step released, then up",
       {{{"mouseDown"}, 2, 0, 0}, {{"mouseUp"}, -1, 0, 0}, {{}, 0, 0, 0}, {{}, 0, 0, 0}}},
      {"press and release within one step", {{{"mouseDown", "mouseUp"}, -1, 0, 0}, {{}, 0, 0, 0}}},
      {"a second press before a step holds", {{{"mouseDown", "mouseDown"}, 1, 0, 0}}},
      // Just pressed at the last step and again now: the update reads it as held.
      {"release and press again within the step after a click",
       {{{"mouseDown"}, 2, 0, 0}, {{"mouseUp", "mouseDown"}, 1, 0, 0}, {{}, 1, 0, 0}}},
      {"release and press again within a later step",
       {{{"mouseDown"}, 2, 0, 0}, {{}, 1, 0, 0}, {{"mouseUp", "mouseDown"}, 2, 0, 0}}},
      {"middle and right buttons",
       {{{"middleMouseDown", "rightMouseDown"}, 0, 2, 2},
        {{}, 0, 1, 1},
        {{"middleMouseUp", "rightMouseUp"}, 0, -1, -1},
        {{}, 0, 0, 0}}},
      {"a left release also releases the right button",
       {{{"rightMouseDown"}, 0, 0, 2}, {{"mouseUp"}, 0, 0, -1}, {{}, 0, 0, 0}}},
      {"a release of an up button stays up", {{{"mouseUp", "rightMouseUp"}, 0, 0, 0}}},
      {"leaving clears every state at once, without a release",
       {{{"mouseDown", "middleMouseDown", "rightMouseDown"}, 2, 2, 2},
        {{"mouseLeave"}, 0, 0, 0},
        {{}, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // States carry over between cases without this.
    Mouse::reset();
    int n = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(++n));
      for (const char* type : step.events) fire(type);
      // The coordinates do not matter here; only the advance of the states is checked.
      Mouse::update(3, 4);
      EXPECT_EQ(Mouse::_current, step.left);
      EXPECT_EQ(Mouse::_middlecurrent, step.middle);
      EXPECT_EQ(Mouse::_rightcurrent, step.right);
    }
  }
}

TEST_F(MouseTest, ControlTurnsALeftPressIntoARightPress) {
  control(true);
  fire("mouseDown");
  Mouse::update(0, 0);
  EXPECT_TRUE(Mouse::rightclick());
  EXPECT_FALSE(Mouse::leftclick());
  EXPECT_FALSE(Mouse::leftheld());
  Mouse::update(0, 0);
  EXPECT_TRUE(Mouse::rightheld());
  EXPECT_FALSE(Mouse::rightclick());

  fire("mouseUp");  // with or without Control, the left release releases the right state
  Mouse::update(0, 0);
  EXPECT_TRUE(Mouse::rightreleased());
  EXPECT_FALSE(Mouse::leftreleased());

  control(false);
  fire("mouseDown");
  Mouse::update(0, 0);
  EXPECT_TRUE(Mouse::leftclick());
  EXPECT_FALSE(Mouse::rightheld());
}

TEST_F(MouseTest, QueriesReadTheStates) {
  struct Query {
    int state;
    bool click, held, released;
  };
  for (const Query q : {Query{-1, false, false, true}, Query{0, false, false, false},
                        Query{1, false, true, false}, Query{2, true, true, false}}) {
    SCOPED_TRACE(q.state);
    // The chained assignment gives all three buttons the same state, so each query is checked
    // against one table row.
    Mouse::_current = Mouse::_middlecurrent = Mouse::_rightcurrent = q.state;
    EXPECT_EQ(Mouse::leftclick(), q.click);
    EXPECT_EQ(Mouse::leftheld(), q.held);
    EXPECT_EQ(Mouse::leftreleased(), q.released);
    EXPECT_EQ(Mouse::middleclick(), q.click);
    EXPECT_EQ(Mouse::middleheld(), q.held);
    EXPECT_EQ(Mouse::middlereleased(), q.released);
    EXPECT_EQ(Mouse::rightclick(), q.click);
    EXPECT_EQ(Mouse::rightheld(), q.held);
    EXPECT_EQ(Mouse::rightreleased(), q.released);
  }
}

TEST_F(MouseTest, LeavingAndComingBackAndTheWheel) {
  // Leaving the stage also ends a drag.
  Mouse::isdragging = true;
  fire("mouseLeave");
  EXPECT_TRUE(Mouse::mouseoffstage);
  EXPECT_FALSE(Mouse::isdragging);
  fire("mouseMove");
  EXPECT_FALSE(Mouse::mouseoffstage);

  fire("mouseWheel", 3);
  fire("mouseWheel", -2);
  // The wheel keeps the last delta rather than a sum: 3 then -2 leaves -2.
  EXPECT_EQ(Mouse::mousewheel, -2);

  Mouse::update(17, 9);
  EXPECT_EQ(Mouse::x, 17);
  EXPECT_EQ(Mouse::y, 9);
}

TEST_F(MouseTest, APendingAddressOpensOnceOnTheNextFreshLeftPress) {
  Mouse::visitsite("http://example.com/first");
  Mouse::visitsite("http://example.com/");  // a later call replaces it
  // Right and middle presses leave the address pending, and so does a Control-click.
  fire("rightMouseDown");
  fire("middleMouseDown");
  control(true);
  fire("mouseDown");  // a control-click is a right click: the address waits
  fire("mouseUp");
  control(false);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(Mouse::gotosite, "http://example.com/");

  fire("mouseDown");
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/"}));
  EXPECT_TRUE(Mouse::gotosite.empty());
  fire("mouseUp");
  // After the release and an update, the next press is fresh, but gotosite was already cleared, so
  // nothing more opens.
  Mouse::update(0, 0);
  fire("mouseDown");
  EXPECT_EQ(opened.size(), 1u);

  // Not while the button is already down: only a fresh press opens it.
  Mouse::visitsite("http://example.com/later");
  // The button is still down from the previous press, so this press is not fresh.
  fire("mouseDown");
  EXPECT_EQ(opened.size(), 1u);
  fire("mouseUp");
  // After the release, this press is fresh and opens the later address.
  fire("mouseDown");
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(MouseTest, UnloadRemovesTheListenersAndKeepsTheState) {
  fire("mouseDown");
  Mouse::unload(&stage);
  fire("mouseUp");
  fire("mouseLeave");
  fire("mouseWheel", 5);
  // The release never arrived, so the state stays at a fresh press and no update has advanced it.
  EXPECT_EQ(Mouse::_current, 2);
  EXPECT_FALSE(Mouse::mouseoffstage);
  EXPECT_EQ(Mouse::mousewheel, 0);
  for (const char* type :
       {"mouseDown", "mouseUp", "rightMouseDown", "rightMouseUp", "middleMouseDown",
        "middleMouseUp", "mouseWheel", "mouseMove", "mouseLeave"}) {
    EXPECT_FALSE(stage.hasEventListener(type)) << type;
  }
  // Listeners go back on so that TearDown's unload has something to remove.
  Mouse::init(&stage);  // for TearDown
}

}  // namespace
