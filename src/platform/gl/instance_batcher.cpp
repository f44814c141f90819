#include "platform/gl/instance_batcher.h"

#include <algorithm>
#include <tuple>

namespace platform::gl {

namespace {

auto OpaqueKey(const host::Vec4& c, MeshKind mesh) {
  return std::make_tuple(static_cast<int>(mesh), c.x, c.y, c.z, c.w);
}

// Appends to `batches`, growing the last batch when it continues it.
void Extend(std::vector<Batch>& batches, MeshKind mesh, const BlendStyle& blend, int index) {
  if (!batches.empty()) {
    Batch& last = batches.back();
    if (last.mesh == mesh && last.blend == blend && last.first + last.count == index) {
      ++last.count;
      return;
    }
  }
  batches.push_back({mesh, blend, index, 1});
}

}  // namespace

void InstanceBatcher::Clear() {
  opaquePending_.clear();
  transparentPending_.clear();
  instances_.clear();
  opaque_.clear();
  shadow_.clear();
  transparent_.clear();
}

void InstanceBatcher::AddOpaque(MeshKind mesh, const Instance& instance) {
  opaquePending_.push_back({mesh, {}, instance, 0});
}

void InstanceBatcher::AddTransparent(MeshKind mesh, const BlendStyle& blend,
                                     const Instance& instance, float distance) {
  transparentPending_.push_back({mesh, blend, instance, distance});
}

Batch InstanceBatcher::Build(MeshKind extraMesh, const std::vector<Instance>& extra) {
  std::stable_sort(opaquePending_.begin(), opaquePending_.end(),
                   [](const Pending& a, const Pending& b) {
                     return OpaqueKey(a.instance.color, a.mesh) <
                            OpaqueKey(b.instance.color, b.mesh);
                   });
  for (const Pending& p : opaquePending_) {
    const int index = static_cast<int>(instances_.size());
    instances_.push_back(p.instance);
    Extend(shadow_, p.mesh, {}, index);
    Batch* last = opaque_.empty() ? nullptr : &opaque_.back();
    if (last && last->mesh == p.mesh && instances_[last->first].color == p.instance.color)
      ++last->count;
    else
      opaque_.push_back({p.mesh, {}, index, 1});
  }

  std::stable_sort(transparentPending_.begin(), transparentPending_.end(),
                   [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
  for (const Pending& p : transparentPending_) {
    Extend(transparent_, p.mesh, p.blend, static_cast<int>(instances_.size()));
    instances_.push_back(p.instance);
  }

  Batch tail{extraMesh, {}, static_cast<int>(instances_.size()), static_cast<int>(extra.size())};
  instances_.insert(instances_.end(), extra.begin(), extra.end());
  return tail;
}

}  // namespace platform::gl
