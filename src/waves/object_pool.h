#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "host/math.h"
#include "host/object.h"
#include "host/template.h"

namespace shardkeep {

// Every enemy of a level, made when the level starts and handed out in rotation, so none is
// created or destroyed during play; a tag whose instances are all in use grows by a block.
class ObjectPool : public Singleton<ObjectPool> {
 public:
  struct Data {
    std::string name;  // the tag
    host::TemplateRef prefab;
    int capacity = 0;
  };

  using OnSpawn = std::function<void(host::SceneObject&)>;

  std::vector<Data> _rawDatas;

  // At the world origin with no rotation, under `parent`.
  static void Spawn(const host::World& world, const std::string& tag, host::Transform* parent,
                    const OnSpawn& onSpawn);
  // At a world pose, with no parent.
  static void Spawn(const host::World& world, const std::string& tag, const host::Vec3& position,
                    const host::Quat& rotation, const OnSpawn& onSpawn);
  // At a world pose, under `parent`.
  static void Spawn(const host::World& world, const std::string& tag, const host::Vec3& position,
                    const host::Quat& rotation, host::Transform* parent, const OnSpawn& onSpawn);

  // The instances of a tag in hand-out order (oldest hand-out first); for tests and tools.
  std::vector<host::SceneObject*> Instances(const std::string& tag) const;

 protected:
  void OnFirstFrame() override;

 private:
  // The least a pool grows by once every instance of a tag is in use; more for larger pools.
  static constexpr std::size_t kMinGrowth = 4;

  void HandOut(const std::string& tag, const host::Vec3& position, const host::Quat& rotation,
               host::Transform* parent, bool setParent, const OnSpawn& onSpawn);

  std::map<std::string, std::deque<host::Ref<host::SceneObject>>> _pools;
  std::map<std::string, host::TemplateRef> _prefabs;
};

}  // namespace shardkeep
