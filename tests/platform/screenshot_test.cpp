/*
 * Writes and reads PNG files, and runs the picture checker on pictures that should pass or fail.
 * RichPicture and Plain build the pictures in memory and Sized builds the expectations, so no
 * window or GL is needed. Failures are judged by phrases in the error or problem text, so
 * rewording those messages can break these tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/png_check.h"
#include "platform/png_image.h"
#include "support/host/temp_dir.h"

namespace platform {
namespace {

// Stripes of many hues, a band of one colour at the top: what a checker must take for real.
Picture RichPicture(int width = 64, int height = 96) {
  // Three bytes a pixel, rows from the top down with no gaps, which the index below relies on.
  Picture picture{width, height, std::vector<std::uint8_t>(width * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &picture.rgb[(y * width + x) * 3];
      // At the default height of 96 the band takes rows 0 to 11, one eighth of the picture.
      if (y < height / 8) {
        p[0] = 0xd9, p[1] = 0x4d, p[2] = 0x40;
      } else {
        // The casts wrap at 256. At the default size red reaches 252 and green 190, while blue
        // wraps, since (63 + 95) * 3 = 474.
        p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 2),
        p[2] = static_cast<std::uint8_t>((x + y) * 3);
      }
    }
  }
  return picture;
}

Picture Plain(int width, int height, Rgb colour) {
  Picture picture{width, height, {}};
  for (int i = 0; i < width * height; ++i) picture.rgb.insert(picture.rgb.end(), colour.begin(),
                                                               colour.end());
  return picture;
}

// Sets the size and regions and leaves the other expectations, such as the least number of
// colours, at their defaults.
PictureExpectations Sized(int width, int height, std::vector<ColourInRegion> regions = {}) {
  PictureExpectations expect;
  expect.width = width;
  expect.height = height;
  expect.regions = std::move(regions);
  return expect;
}

// In a folder of its own, gone with the test run.
std::filesystem::path TempFile(const std::string& name) {
  // Made on the first call and shared by the tests in this run, so file names must not clash.
  // Being static, it is destroyed at program exit.
  static const testing_support::TempDir folder("shardkeep-png");
  return folder.Path() / name;
}

TEST(Png, WhatIsWrittenReadsBackPixelForPixel) {
  const Picture picture = RichPicture(37, 21);  // odd width: rows are not padded
  const std::string path = TempFile("round.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, picture, error)) << error;
  const auto back = ReadPng(path, error);
  // Removed before the checks, so a failed comparison leaves no file behind.
  std::filesystem::remove(path);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 37);
  EXPECT_EQ(back->height, 21);
  EXPECT_EQ(back->rgb, picture.rgb);
  EXPECT_EQ(back->At(0, 0), (Rgb{0xd9, 0x4d, 0x40}));  // row 0 is the top row
}

TEST(Png, BadFilesAndPicturesAreNamed) {
  std::string error;
  EXPECT_FALSE(ReadPng("/nonexistent/shot.png", error));
  EXPECT_NE(error.find("/nonexistent/shot.png"), std::string::npos);

  const std::string garbage = TempFile("garbage.png").string();
  std::ofstream(garbage) << "not a picture";
  EXPECT_FALSE(ReadPng(garbage, error));
  EXPECT_NE(error.find(garbage), std::string::npos);
  std::filesystem::remove(garbage);

  Picture truncated = RichPicture();
  // Ten bytes where 64 * 96 * 3 = 18432 are due: the writer must compare the buffer with the
  // stated size before using it.
  truncated.rgb.resize(10);
  EXPECT_FALSE(WritePng(TempFile("never.png").string(), truncated, error));
  EXPECT_NE(error.find("bytes"), std::string::npos);
  EXPECT_FALSE(WritePng("/nonexistent/dir/shot.png", RichPicture(), error));
}

TEST(PictureCheck, AcceptsARichPictureWithItsColourInPlace) {
  std::string error;
  // A region reads left, top, right, bottom as shares of the picture, then the colour and its
  // least share. The top tenth lies wholly inside the red band, which is an eighth high.
  const PictureExpectations expect =
      Sized(64, 96, {*ColourInRegion::Parse("0,0,1,0.1:d94d40:0.5", error)});
  const auto problems = CheckPicture(RichPicture(), expect);
  // The message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST(PictureCheck, RejectsBlankWrongSizedAndMisplacedPictures) {
  std::string error;
  const ColourInRegion bottomRed = *ColourInRegion::Parse("0,0.9,1,1:d94d40", error);
  struct Case {
    const char* name;
    Picture picture;
    PictureExpectations expect;
    std::string problem;
  } cases[] = {
      {"black", Plain(64, 96, {0, 0, 0}), Sized(64, 96), "distinct colours"},
      {"one colour over most of it",
       [] {
         Picture p = RichPicture();
         // Blanks 17510 of 18432 bytes, about 95% of the pixels, and leaves the last rows
         // colourful.
         for (std::size_t i = 0; i < p.rgb.size() * 19 / 20; ++i) p.rgb[i] = 0;
         return p;
       }(),
       [] {
         PictureExpectations expect = Sized(64, 96);
         // With one colour enough, the count of colours cannot be the complaint; the share taken
         // by black has to be.
         expect.minColours = 1;
         return expect;
       }(),
       "covers"},
      {"wrong size", RichPicture(), Sized(540, 1170), "not 540 x 1170"},
      // The red band is at the top; a picture flipped the wrong way has it at the bottom.
      {"colour not where it belongs", RichPicture(), Sized(64, 96, {bottomRed}),
       "colour d94d40 covers 0%"},
  };
  for (const Case& c : cases) {
    const auto problems = CheckPicture(c.picture, c.expect);
    // A picture can break several rules at once, so the expected phrase may stand in any of the
    // problems.
    std::string all;
    for (const std::string& problem : problems) all += problem + "\n";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.name << ": " << all;
  }
}

TEST(PictureCheck, RegionsParseOrSayWhatIsWrong) {
  std::string error;
  const auto region = ColourInRegion::Parse("0.1,0.2,0.5,1:20a659:0.03", error);
  ASSERT_TRUE(region) << error;
  EXPECT_FLOAT_EQ(region->left, 0.1f);
  EXPECT_FLOAT_EQ(region->bottom, 1.0f);
  EXPECT_EQ(region->colour, (Rgb{0x20, 0xa6, 0x59}));
  EXPECT_FLOAT_EQ(region->minShare, 0.03f);
  // Among these are a missing colour, three bounds, five digits, digits that are not hex, a right
  // edge left of the left one, a bound past 1 and a share over 1.
  for (const char* bad : {"", "0,0,1,1", "0,0,1:ffffff", "0,0,1,1:fffff", "0,0,1,1:gg0000",
                          "0.5,0,0.2,1:ffffff", "0,0,1,1.5:ffffff", "0,0,1,1:ffffff:2"}) {
    EXPECT_FALSE(ColourInRegion::Parse(bad, error)) << bad;
    EXPECT_NE(error.find(bad), std::string::npos) << bad;
  }
}

}  // namespace
}  // namespace platform
