/*
 * Collects a frame's renderers, sorts them and lays them out in one instance array, with batches
 * that name ranges of it. Everything is added first, then Build fills the array in the order
 * opaque, see-through, extra. Build appends to its results and leaves the pending lists filled, so
 * Clear has to come before the next frame's adds. The shadow batches cover the same instances as
 * the opaque ones, split by mesh alone.
 */
#include "platform/gl/instance_batcher.h"

#include <algorithm>
#include <tuple>

namespace platform::gl {

namespace {

// Distance comes last, so copies of one mesh and colour stay adjacent and are ordered nearest
// first among themselves.
auto OpaqueKey(const host::Vec4& c, MeshKind mesh, float distance) {
  return std::make_tuple(static_cast<int>(mesh), c.x, c.y, c.z, c.w, distance);
}

// Appends to `batches`, growing the last batch when it continues it.
void Extend(std::vector<Batch>& batches, MeshKind mesh, const BlendStyle& blend, int index) {
  if (!batches.empty()) {
    Batch& last = batches.back();
    // A batch must stay one unbroken range: one with first 4 and count 3 can take index 7, but
    // index 8 starts a new batch.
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

void InstanceBatcher::AddOpaque(MeshKind mesh, const Instance& instance, float distance) {
  opaquePending_.push_back({mesh, {}, instance, distance});
}

void InstanceBatcher::AddTransparent(MeshKind mesh, const BlendStyle& blend,
                                     const Instance& instance, float distance) {
  transparentPending_.push_back({mesh, blend, instance, distance});
}

Batch InstanceBatcher::Build(MeshKind extraMesh, const std::vector<Instance>& extra) {
  // Runs of one mesh and colour, nearest copy first; each run is one draw.
  std::sort(opaquePending_.begin(), opaquePending_.end(), [](const Pending& a, const Pending& b) {
    return OpaqueKey(a.instance.color, a.mesh, a.distance) <
           OpaqueKey(b.instance.color, b.mesh, b.distance);
  });
  runs_.clear();
  for (int i = 0; i < static_cast<int>(opaquePending_.size()); ++i) {
    const Pending& p = opaquePending_[i];
    // The sort put the nearest copy at the front of each run, so the distance of the entry that
    // opens a run is the nearest in it.
    if (runs_.empty() || opaquePending_[runs_.back().first].mesh != p.mesh ||
        opaquePending_[runs_.back().first].instance.color != p.instance.color)
      runs_.push_back({i, 0, p.distance, 0});
    ++runs_.back().count;
  }
  // Each mesh's runs stay together, so the shadow pass still draws a mesh with one call.
  for (std::size_t i = 0; i < runs_.size();) {
    std::size_t end = i;
    float nearest = runs_[i].nearest;
    while (end < runs_.size() && opaquePending_[runs_[end].first].mesh ==
                                     opaquePending_[runs_[i].first].mesh)
      nearest = std::min(nearest, runs_[end++].nearest);
    for (; i < end; ++i) runs_[i].meshNearest = nearest;
  }
  // With a blue box at 2, a red box at 5 and a cone at 3, the order is blue box, red box, cone:
  // the boxes' nearest is 2, so both go before the cone. The mesh number settles equal distances,
  // which keeps the runs of two meshes from mixing.
  std::stable_sort(runs_.begin(), runs_.end(), [this](const Run& a, const Run& b) {
    const auto meshA = static_cast<int>(opaquePending_[a.first].mesh);
    const auto meshB = static_cast<int>(opaquePending_[b.first].mesh);
    return std::tie(a.meshNearest, meshA, a.nearest) < std::tie(b.meshNearest, meshB, b.nearest);
  });
  for (const Run& run : runs_) {
    const MeshKind mesh = opaquePending_[run.first].mesh;
    const int index = static_cast<int>(instances_.size());
    for (int i = run.first; i < run.first + run.count; ++i) {
      instances_.push_back(opaquePending_[i].instance);
      Extend(shadow_, mesh, {}, index + (i - run.first));
    }
    opaque_.push_back({mesh, {}, index, run.count});
  }

  // Being stable, the sort leaves surfaces at equal distance in the order they were added, so they
  // do not swap places from an unstable sort.
  std::stable_sort(transparentPending_.begin(), transparentPending_.end(),
                   [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
  for (const Pending& p : transparentPending_) {
    // The array's size is the index this instance is about to get, so this has to come before the
    // push.
    Extend(transparent_, p.mesh, p.blend, static_cast<int>(instances_.size()));
    instances_.push_back(p.instance);
  }

  // The start is taken before the insert; an empty `extra` gives a range with count 0.
  Batch tail{extraMesh, {}, static_cast<int>(instances_.size()), static_cast<int>(extra.size())};
  instances_.insert(instances_.end(), extra.begin(), extra.end());
  return tail;
}

}  // namespace platform::gl
