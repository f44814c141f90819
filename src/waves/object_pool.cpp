/*
 * Keeps one queue of ready-made scene objects per tag and serves spawn requests from it.
 * OnFirstFrame fills the queues from `_rawDatas` and records each template; the static Spawn
 * overloads find the world's pool and pass on to HandOut, which does the choosing, growing and
 * placing. There is no call to give an instance back: an inactive object counts as free, so
 * switching it off is what returns it. A spawn made before the queues are filled, or with an
 * unknown tag, does nothing.
 */
#include "waves/object_pool.h"

#include <algorithm>
#include <string>

#include "host/log.h"
#include "host/world.h"

namespace shardkeep {

void ObjectPool::OnFirstFrame() {
  for (const Data& data : _rawDatas) {
    // A later entry with the same name replaces the queue; the earlier instances stay idle.
    auto& queue = _pools[data.name];
    queue.clear();
    // Recorded before both checks below, so an entry with no capacity still has a template to grow
    // from on its first hand-out.
    _prefabs[data.name] = data.prefab;
    if (data.capacity < 1) {
      host::Log::Error("object pool: '" + data.name + "' has capacity " +
                       std::to_string(data.capacity) + "; instances are made as they are needed");
      continue;
    }
    if (!data.prefab) {
      host::Log::Error("object pool: '" + data.name + "' has no template");
      continue;
    }
    for (int i = 0; i < data.capacity; ++i) {
      host::SceneObject& instance = data.prefab->Instantiate(GetWorld(), &GetTransform());
      instance.SetActive(false);
      queue.emplace_back(instance);
    }
  }
}

void ObjectPool::Spawn(const host::World& world, const std::string& tag, host::Transform* parent,
                       const OnSpawn& onSpawn) {
  // Without a pool in this world the request is dropped and onSpawn never runs.
  if (ObjectPool* pool = Instance(world))
    pool->HandOut(tag, host::Vec3(0, 0, 0), host::QuatIdentity(), parent, true, onSpawn);
}

void ObjectPool::Spawn(const host::World& world, const std::string& tag,
                       const host::Vec3& position, const host::Quat& rotation,
                       const OnSpawn& onSpawn) {
  if (ObjectPool* pool = Instance(world))
    pool->HandOut(tag, position, rotation, nullptr, false, onSpawn);
}

void ObjectPool::Spawn(const host::World& world, const std::string& tag,
                       const host::Vec3& position, const host::Quat& rotation,
                       host::Transform* parent, const OnSpawn& onSpawn) {
  if (ObjectPool* pool = Instance(world))
    pool->HandOut(tag, position, rotation, parent, true, onSpawn);
}

std::vector<host::SceneObject*> ObjectPool::Instances(const std::string& tag) const {
  std::vector<host::SceneObject*> out;
  auto found = _pools.find(tag);
  if (found == _pools.end()) return out;
  for (const auto& entry : found->second)
    if (host::SceneObject* instance = entry.Get()) out.push_back(instance);
  return out;
}

void ObjectPool::HandOut(const std::string& tag, const host::Vec3& position,
                         const host::Quat& rotation, host::Transform* parent, bool setParent,
                         const OnSpawn& onSpawn) {
  auto found = _pools.find(tag);
  if (found == _pools.end()) return;
  auto& queue = found->second;

  // Never an instance still in use: handing out a living enemy again would register it twice.
  host::SceneObject* instance = nullptr;
  // Searches from the front, the instance handed out longest ago, and takes the first inactive
  // one. It leaves its place here and is added again at the back below, which keeps the queue in
  // hand-out order.
  for (auto it = queue.begin(); it != queue.end();) {
    host::SceneObject* candidate = it->Get();
    if (!candidate) {
      it = queue.erase(it);  // destroyed with an unloaded map
      continue;
    }
    if (!candidate->ActiveSelf()) {
      instance = candidate;
      queue.erase(it);
      break;
    }
    ++it;
  }
  if (!instance) {
    const host::TemplateRef& prefab = _prefabs[tag];
    // With 20 instances in use the block is 10: one to hand out now and 9 spares, 30 in all. With
    // 4 in use, half is 2, so kMinGrowth makes it 4.
    if (!prefab) return;
    // A block at a time, so a crowd bigger than planned costs a few growths, not one per spawn.
    const std::size_t block = std::max(kMinGrowth, queue.size() / 2);
    instance = &prefab->Instantiate(GetWorld(), &GetTransform());
    instance->SetActive(false);
    // The spares go behind every instance already made, so those are reused first, as before.
    for (std::size_t i = 1; i < block; ++i) {
      host::SceneObject& spare = prefab->Instantiate(GetWorld(), &GetTransform());
      spare.SetActive(false);
      queue.emplace_back(spare);
    }
    host::Log::Error("object pool: every '" + tag + "' is in use; grew by " +
                     std::to_string(block) + " to " + std::to_string(queue.size() + 1) +
                     " instances");
  }
  queue.emplace_back(*instance);

  instance->SetActive(true);
  host::Transform& transform = instance->GetTransform();
  transform.SetPositionAndRotation(position, rotation);
  if (setParent) transform.SetParent(parent, true);
  // Runs last, so the callback sees the instance active, placed and, where asked for, parented.
  if (onSpawn) onSpawn(*instance);
}

}  // namespace shardkeep
