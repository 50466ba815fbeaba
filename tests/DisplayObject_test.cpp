// The display list: children on the stage, and a bitmap's size and scale.
#include "platform/DisplayObject.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/BitmapData.h"
#include "platform/Events.h"

using platform::BitmapData;

TEST(DisplayObject, AddedToStageFiresInsideAddChildOnce) {
  platform::Stage stage;
  platform::Sprite root;
  stage.addChild(&root);
  platform::Sprite child;
  int fired = 0;
  child.addEventListener("addedToStage", [&](platform::Event&) { ++fired; });
  root.addChild(&child);
  EXPECT_EQ(fired, 1);
  root.addChild(&child);  // already there: moved to the top, no event
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(root.numChildren(), 1);
}

TEST(DisplayObject, BitmapSizeFollowsScale) {
  auto data = std::make_shared<BitmapData>(384, 216, false, 0);
  platform::Bitmap bmp(data);
  bmp.setWidth(1920);
  bmp.setHeight(1080);
  EXPECT_DOUBLE_EQ(bmp.width(), 1920);
  EXPECT_DOUBLE_EQ(bmp.height(), 1080);
  EXPECT_DOUBLE_EQ(bmp.scaleX, 5);
}
