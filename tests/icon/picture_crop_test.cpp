#include "icon/picture_crop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace icon {
namespace {

// Left half black, right half white.
platform::Picture Halves(int width, int height) {
  platform::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  for (int y = 0; y < height; ++y)
    for (int x = width / 2; x < width; ++x)
      for (int c = 0; c < 3; ++c) picture.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] = 255;
  return picture;
}

TEST(CropAndShrink, AveragesTheAreaEachPixelCovers) {
  const platform::Picture picture = Halves(20, 10);
  std::string error;

  // The whole 10x10 square across the edge, down to 2: one black pixel, one white, per row.
  auto two = CropAndShrink(picture, {5, 0, 10}, 2, error);
  ASSERT_TRUE(two) << error;
  EXPECT_EQ(two->width, 2);
  EXPECT_EQ(two->height, 2);
  EXPECT_EQ(two->At(0, 0), (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(two->At(1, 1), (platform::Rgb{255, 255, 255}));

  // Down to 1: half and half is grey.
  auto one = CropAndShrink(picture, {5, 0, 10}, 1, error);
  ASSERT_TRUE(one) << error;
  EXPECT_EQ(one->At(0, 0), (platform::Rgb{128, 128, 128}));

  // 3 pixels from 10: the middle one covers 5/3 black and 5/3 white columns.
  auto three = CropAndShrink(picture, {5, 0, 10}, 3, error);
  ASSERT_TRUE(three) << error;
  EXPECT_EQ(three->At(0, 0), (platform::Rgb{0, 0, 0}));
  EXPECT_EQ(three->At(1, 2), (platform::Rgb{128, 128, 128}));
  EXPECT_EQ(three->At(2, 2), (platform::Rgb{255, 255, 255}));

  // A square on the picture's far corner keeps within it (no read past the edge).
  auto corner = CropAndShrink(picture, {13, 3, 7}, 3, error);
  ASSERT_TRUE(corner) << error;
  EXPECT_EQ(corner->At(2, 2), (platform::Rgb{255, 255, 255}));
}

TEST(CropAndShrink, RefusesSquaresOutsideThePictureAndEnlarging) {
  const platform::Picture picture = Halves(20, 10);
  std::string error;
  EXPECT_FALSE(CropAndShrink(picture, {15, 0, 10}, 4, error));
  EXPECT_EQ(error, "the square 10 pixels a side at 15,0 leaves the picture of 20x10");
  EXPECT_FALSE(CropAndShrink(picture, {0, 0, 10}, 11, error));
  EXPECT_EQ(error, "an icon of 11 pixels from a square of 10 would have to be enlarged");
}

TEST(ParseSquare, ReadsLeftTopSide) {
  std::string error;
  const auto square = ParseSquare("190,360,160", error);
  ASSERT_TRUE(square) << error;
  EXPECT_EQ(square->left, 190);
  EXPECT_EQ(square->top, 360);
  EXPECT_EQ(square->side, 160);
  for (const char* bad : {"", "1,2", "1,2,0", "-1,2,3", "1,2,3,4", "a,b,c", "1, 2,3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseSquare(bad, error));
    EXPECT_EQ(error, "'" + std::string(bad) +
                         "' is not a square such as 190,360,160 (left, top, side in pixels)");
  }
}

}  // namespace
}  // namespace icon
