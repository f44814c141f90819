/*
 * Lets animation clips time the sword's collider and the effects, by binding two event names to
 * the methods that carry them out.
 */
#include "hero/character_animation_event.h"

#include <string>

#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"

namespace shardkeep {

// The names are matched as text, so they have to equal the event names in the clips.
CharacterAnimationEvent::CharacterAnimationEvent() {
  Bind("EnableSwordCollider", [this](bool on) { EnableSwordCollider(on); });
  Bind("TriggerAnimPlayFx", [this](int index) { TriggerAnimPlayFx(index); });
}

void CharacterAnimationEvent::EnableSwordCollider(bool on) {
  if (host::Collider* sword = _swordCollider.Get()) sword->SetEnabled(on);
}

void CharacterAnimationEvent::TriggerAnimPlayFx(int indexArray) {
  // A clip naming an effect the hero does not have is a content mistake: say which, play none.
  if (indexArray < 0 || indexArray >= static_cast<int>(_fxPart.size())) {
    host::Log::Error("hero clip event TriggerAnimPlayFx(" + std::to_string(indexArray) +
                     ") on '" + Owner().Name() + "': only " + std::to_string(_fxPart.size()) +
                     " effects are set");
    return;
  }
  // An entry within range can still be empty; PlayFx skips it.
  PlayFx(_fxPart[indexArray].Get());
}

void CharacterAnimationEvent::PlayFx(host::ParticleEffect* fx) {
  if (!fx) return;
  // Switched on before playing; nothing here switches it off again.
  if (!fx->Owner().ActiveInHierarchy()) fx->Owner().SetActive(true);
  fx->Play();
}

}  // namespace shardkeep
