/*
 * Turns an EffectLook read from JSON into one-shot particle effects. AddParticles sets up the
 * effect for both routes: AddEffect hangs it on a child that waits to be played, while
 * BurstTemplate puts it on a fresh root that plays on appearing.
 */
#include "content/particle_effects.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "content/field_checks.h"
#include "host/render.h"
#include "host/world.h"

namespace shardkeep::content {

// The duration argument is only the fallback for a missing field, and it passes the same
// above-zero check as a given one.
EffectLook EffectLook::Read(const host::FieldReader& in, float duration) {
  EffectLook look;
  look.height = NotNegative(in, "height", look.height);
  look.duration = Positive(in, "duration", duration);
  look.color = in.Get<host::Color>("color");
  return look;
}

host::ParticleEffect& AddParticles(host::SceneObject& object, const EffectLook& look,
                                   bool playOnEnable) {
  auto& effect = object.Add<host::ParticleEffect>();
  effect.duration = look.duration;
  effect.looping = false;
  effect.playOnEnable = playOnEnable;
  effect.color = look.color;
  return effect;
}

host::ParticleEffect& AddEffect(host::SceneObject& root, const char* name,
                                const EffectLook& look) {
  host::SceneObject& object = root.CreateChild(name);
  object.GetTransform().SetLocalPosition({0, look.height, 0});
  return AddParticles(object, look, false);
}

host::TemplateRef BurstTemplate(std::string templateName, std::string objectName,
                                const EffectLook& look, std::optional<float> copyLife) {
  // The name, look and lifetime are captured by value because the template runs its builder long
  // after the arguments are gone.
  return std::make_shared<host::Template>(
      std::move(templateName),
      [objectName = std::move(objectName), look, copyLife](
          host::World& world, host::Transform* parent) -> host::SceneObject& {
        host::SceneObject& root = world.CreateObject(objectName, parent);
        root.GetTransform().SetLocalPosition({0, look.height, 0});
        AddParticles(root, look, true);
        // The longer time wins so the effect is not cut off: a copyLife of 2 with a duration of 3
        // removes the copy after 3.
        if (copyLife) world.Destroy(root, std::max(*copyLife, look.duration));
        return root;
      });
}

}  // namespace shardkeep::content
