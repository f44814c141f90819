#pragma once

#include <string>

#include "host/world.h"

namespace shardkeep::content {

// The root of an enemy or tower copy and the two components every other part leans on.
template <class Unit, class Brain>
struct UnitRoot {
  host::SceneObject& root;
  Unit& unit;
  Brain& brain;
};

// Creates the root named `name` on the layer `layer` gives, then the unit reading the kind's
// data and the brain running its states: first, so that both are there when the rest is added.
template <class Unit, class Brain, class Kind>
UnitRoot<Unit, Brain> AddUnitRoot(host::World& world, const std::string& name,
                                  int (*layer)(host::World&), const Kind& kind,
                                  host::Transform* parent) {
  host::SceneObject& root = world.CreateObject(name, parent);
  root.SetLayer(layer(root.GetWorld()));
  Unit& unit = root.Add<Unit>();
  unit.settings = kind.data;
  Brain& brain = root.Add<Brain>();
  brain._container = kind.states;
  return {root, unit, brain};
}

}  // namespace shardkeep::content
