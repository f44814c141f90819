#pragma once

#include <optional>
#include <string>

#include "host/json.h"
#include "host/math.h"
#include "host/render.h"
#include "host/scene.h"
#include "host/template.h"

namespace shardkeep::content {

// How one particle effect of a kind looks: where it sits above its owner's feet, how long it
// plays, its colour.
struct EffectLook {
  float height = 0;
  float duration = 1;
  host::Color color;

  // {"height", "duration", "color"}: the colour is required; a missing height is 0, a missing
  // duration `duration`.
  static EffectLook Read(const host::FieldReader& in, float duration = 1);
};

// Makes `object` play the look once, on becoming active or only when the code plays it.
host::ParticleEffect& AddParticles(host::SceneObject& object, const EffectLook& look,
                                   bool playOnEnable);

// A child `name` of `root` at the look's height, played by the unit's code, never by becoming
// active.
host::ParticleEffect& AddEffect(host::SceneObject& root, const char* name,
                                const EffectLook& look);

// The template `templateName` of a one-off burst: an object `objectName` that plays the look as
// it appears. With a `copyLife`, each copy takes itself away after that or the effect's
// duration, whichever is longer; without, whoever makes the copy takes it away.
host::TemplateRef BurstTemplate(std::string templateName, std::string objectName,
                                const EffectLook& look, std::optional<float> copyLife);

}  // namespace shardkeep::content
