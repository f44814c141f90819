/*
 * Checks the four edge setters of a RectLayout, first on the raw offsets and then on the resulting
 * screen rectangle. Left and bottom go into offsetMin as given, while right and top go into
 * offsetMax negated.
 */
#include "util/brim_rect_transform_extensions.h"

#include <gtest/gtest.h>

#include "host/world.h"

namespace {

using shardkeep::BrimRectTransformExtensions;

TEST(RectEdges, EachEdgeMovesOnlyItsOwnOffset) {
  host::World world;
  host::RectLayout& layout = world.CreateObject("panel").Add<host::RectLayout>();
  // Four different starting values make a write to the wrong component show up.
  layout.offsetMin = {1, 2};
  layout.offsetMax = {3, 4};

  BrimRectTransformExtensions::SetLeft(layout, 10);
  EXPECT_EQ(layout.offsetMin, host::Vec2(10, 2));
  BrimRectTransformExtensions::SetBottom(layout, 20);
  EXPECT_EQ(layout.offsetMin, host::Vec2(10, 20));
  EXPECT_EQ(layout.offsetMax, host::Vec2(3, 4));

  BrimRectTransformExtensions::SetRight(layout, 30);
  EXPECT_EQ(layout.offsetMax, host::Vec2(-30, 4));
  BrimRectTransformExtensions::SetTop(layout, 40);
  EXPECT_EQ(layout.offsetMax, host::Vec2(-30, -40));
  EXPECT_EQ(layout.offsetMin, host::Vec2(10, 20));
}

TEST(RectEdges, PositiveEdgesInsetAStretchedRectangle) {
  host::World world;
  host::RectLayout& layout = world.CreateObject("panel").Add<host::RectLayout>();
  layout.SetStretch();
  BrimRectTransformExtensions::SetLeft(layout, 10);
  BrimRectTransformExtensions::SetRight(layout, 20);
  BrimRectTransformExtensions::SetTop(layout, 30);
  BrimRectTransformExtensions::SetBottom(layout, 40);

  // The upper corner is the screen size less the right and top insets: (1000 - 20, 2000 - 30) =
  // (980, 1970).
  const host::Rect rect = layout.ScreenRect({1000, 2000});
  EXPECT_EQ(rect.min, host::Vec2(10, 40));
  EXPECT_EQ(rect.max, host::Vec2(980, 1970));
}

}  // namespace
