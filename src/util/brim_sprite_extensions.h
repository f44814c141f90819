#pragma once

#include <memory>

#include "host/sprite.h"

namespace shardkeep {

struct BrimTexture2DExtensions {
  // A new readable texture of the same size holding a copy of the pixels. Null, with the reason
  // logged, when the source cannot be read on the CPU or its pixels do not match its size.
  static std::shared_ptr<host::Texture> Duplicate(const host::Texture& that);
};

struct BrimSpriteExtensions {
  // A new sprite on a duplicate of the texture, covering the whole texture, pivot at its centre,
  // default pixels per unit. Null, logged, when there is no texture or it cannot be duplicated.
  static std::shared_ptr<host::Sprite> Duplicate(const host::Sprite& that);
};

}  // namespace shardkeep
