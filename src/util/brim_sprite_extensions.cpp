/*
 * Makes copies of textures and sprites that do not share the source's texture, or logs an error
 * and returns null if the source cannot be copied. Duplicating a sprite goes through duplicating
 * its texture.
 */
#include "util/brim_sprite_extensions.h"

#include <string>

#include "host/log.h"

namespace shardkeep {

std::shared_ptr<host::Texture> BrimTexture2DExtensions::Duplicate(const host::Texture& that) {
  if (!that.readable) {
    host::Log::Error("texture '" + that.name + "' is not readable: it cannot be duplicated");
    return nullptr;
  }
  if (!that.Consistent()) {
    host::Log::Error("texture '" + that.name + "' holds " + std::to_string(that.pixels.size()) +
                     " pixels for a size of " + std::to_string(that.width) + "x" +
                     std::to_string(that.height) + ": it cannot be duplicated");
    return nullptr;
  }
  auto copy = std::make_shared<host::Texture>(that.width, that.height);
  copy->name = that.name;
  copy->pixels = that.pixels;
  return copy;
}

std::shared_ptr<host::Sprite> BrimSpriteExtensions::Duplicate(const host::Sprite& that) {
  if (!that.texture) {
    host::Log::Error("sprite '" + that.name + "' has no texture: it cannot be duplicated");
    return nullptr;
  }
  std::shared_ptr<host::Texture> texture = BrimTexture2DExtensions::Duplicate(*that.texture);
  // The texture's own Duplicate has already logged the reason.
  if (!texture) return nullptr;
  auto sprite = std::make_shared<host::Sprite>();
  sprite->name = that.name;
  // Spans the whole texture, whatever part the source sprite showed: a 32x32 sprite on a 256x128
  // texture becomes a 256x128 one.
  sprite->rect = host::Rect{{0, 0},
                            {static_cast<float>(texture->width),
                             static_cast<float>(texture->height)}};
  // Moved only now, because the rectangle above reads its size through this pointer.
  sprite->texture = std::move(texture);
  return sprite;
}

}  // namespace shardkeep
