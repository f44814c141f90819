#pragma once

namespace shardkeep {

// An instance that the object pool hands out and takes back.
class IPooledObject {
 public:
  virtual ~IPooledObject() = default;
  // Called by the taker once the instance has been placed.
  virtual void Spawned() = 0;
  // Returns the instance to its pooled state.
  virtual void Reset() = 0;
};

}  // namespace shardkeep
