#include <array>

#include "host/log.h"
#include "host/physics.h"
#include "host/services.h"

namespace host {

namespace {

// The layers the maps are built on have fixed numbers, so masks can name them before any map
// exists: walkable ground is "Default" (0), the water around the field is "Water" (1) and the
// walls, hedges and rocks are "Obstacle" (2). Other layers take the next free number when first
// registered.
struct LayerTable {
  std::array<std::string, Layers::kCount> names{"Default", "Water", "Obstacle"};
};

LayerTable& Table(World& world) { return world.Services().Owned<LayerTable>(); }

int Find(const LayerTable& table, std::string_view name) {
  for (int i = 0; i < Layers::kCount; ++i)
    if (!table.names[i].empty() && table.names[i] == name) return i;
  return -1;
}

}  // namespace

int Layers::Register(World& world, std::string_view name) {
  if (name.empty()) {
    Log::Error("a physics layer needs a name");
    return -1;
  }
  LayerTable& table = Table(world);
  if (int found = Find(table, name); found >= 0) return found;
  for (int i = 0; i < kCount; ++i) {
    if (table.names[i].empty()) {
      table.names[i] = std::string(name);
      return i;
    }
  }
  Log::Error("physics layer '" + std::string(name) + "' does not fit: all " +
             std::to_string(kCount) + " layers are taken");
  return -1;
}

int Layers::IndexOf(World& world, std::string_view name) {
  return name.empty() ? -1 : Find(Table(world), name);
}

std::string Layers::NameOf(World& world, int layer) {
  if (layer < 0 || layer >= kCount) return {};
  return Table(world).names[layer];
}

LayerMask LayerMask::FromNames(World& world, std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view name : names) {
    int layer = Layers::IndexOf(world, name);
    if (layer < 0) {
      Log::Error("unknown physics layer '" + std::string(name) + "' left out of a layer mask");
      continue;
    }
    mask.bits |= Of(layer).bits;
  }
  return mask;
}

}  // namespace host
