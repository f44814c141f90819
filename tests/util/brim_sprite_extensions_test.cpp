/*
 * Checks deep copies of textures and sprites, and the bounds handling of pixel access that they
 * build on. A texture copy owns its pixels; a sprite copy gets such a texture but resets its
 * rectangle, pivot and scale to cover the whole image. Where no copy can be made, the result is
 * null and an error names the object or the cause.
 */
#include "util/brim_sprite_extensions.h"

#include <gtest/gtest.h>

#include <memory>

#include "host/log.h"

namespace {

using shardkeep::BrimSpriteExtensions;
using shardkeep::BrimTexture2DExtensions;

// 3 × 2 with a different colour in every pixel.
host::Texture Striped() {
  host::Texture texture(3, 2);
  texture.name = "stripes";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      texture.SetPixel(x, y, {x / 3.0f, y / 2.0f, 0.5f, 1});
  return texture;
}

TEST(TextureDuplicate, CopiesSizeAndPixelsIntoANewTexture) {
  host::Texture source = Striped();
  std::shared_ptr<host::Texture> copy = BrimTexture2DExtensions::Duplicate(source);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->width, 3);
  EXPECT_EQ(copy->height, 2);
  EXPECT_EQ(copy->pixels, source.pixels);
  EXPECT_TRUE(copy->readable);

  // Writing to the copy and then reading the source shows that the two don't share pixel storage.
  copy->SetPixel(0, 0, {0, 0, 0, 0});
  EXPECT_EQ(source.GetPixel(0, 0), (host::Color{0, 0, 0.5f, 1}));
}

TEST(TextureDuplicate, RefusesWhatCannotBeRead) {
  host::Texture locked = Striped();
  locked.readable = false;
  host::Texture broken = Striped();
  // Five pixels no longer match the 3 × 2 size, so the texture is refused although it is still
  // marked readable.
  broken.pixels.pop_back();
  for (const auto* texture : {&locked, &broken}) {
    host::LogCapture log;
    EXPECT_EQ(BrimTexture2DExtensions::Duplicate(*texture), nullptr);
    EXPECT_TRUE(log.ContainsError("'stripes'"));
  }
}

TEST(SpriteDuplicate, MakesAWholeTextureSpriteOnACopy) {
  host::Sprite source;
  source.texture = std::make_shared<host::Texture>(Striped());
  // The source shows only the right two of three columns, with its own pivot and scale, so any
  // value carried over would differ from what is expected below.
  source.rect = {{1, 0}, {3, 2}};
  source.pivot = {0, 1};
  source.pixelsPerUnit = 32;

  std::shared_ptr<host::Sprite> copy = BrimSpriteExtensions::Duplicate(source);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->texture);
  EXPECT_NE(copy->texture, source.texture);
  EXPECT_EQ(copy->texture->pixels, source.texture->pixels);
  EXPECT_EQ(copy->rect, (host::Rect{{0, 0}, {3, 2}}));
  EXPECT_EQ(copy->pivot, host::Vec2(0.5f, 0.5f));
  EXPECT_EQ(copy->pixelsPerUnit, host::Sprite::kDefaultPixelsPerUnit);
}

TEST(SpriteDuplicate, WithoutAReadableTextureThereIsNoCopy) {
  host::Sprite empty;
  empty.name = "icon";
  host::LogCapture log;
  EXPECT_EQ(BrimSpriteExtensions::Duplicate(empty), nullptr);
  EXPECT_TRUE(log.ContainsError("sprite 'icon' has no texture"));

  host::Sprite locked;
  locked.texture = std::make_shared<host::Texture>(Striped());
  locked.texture->readable = false;
  EXPECT_EQ(BrimSpriteExtensions::Duplicate(locked), nullptr);
  EXPECT_TRUE(log.ContainsError("not readable"));
}

TEST(TexturePixels, OutsideTheTextureIsReportedAndHarmless) {
  host::Texture texture = Striped();
  host::LogCapture log;
  // Columns run from 0 to 2, so 3 is the first one outside; the read yields a default colour.
  EXPECT_EQ(texture.GetPixel(3, 0), host::Color{});
  texture.SetPixel(0, -1, {0, 0, 0, 0});
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(texture.pixels, Striped().pixels);
  // A negative width leaves the texture without pixels instead of producing a huge size.
  EXPECT_EQ(host::Texture(-2, 4).pixels.size(), 0u);
}

}  // namespace
