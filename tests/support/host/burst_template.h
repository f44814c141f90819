#pragma once

#include <memory>

#include "host/render.h"
#include "host/template.h"
#include "host/world.h"

namespace testing_support {

// A death burst as plain as it gets: one three-second particle effect on an object "burst".
inline host::TemplateRef BurstTemplate() {
  return std::make_shared<host::Template>(
      "burst", [](host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject("burst", parent);
        root.Add<host::ParticleEffect>().duration = 3;
        return root;
      });
}

}  // namespace testing_support
