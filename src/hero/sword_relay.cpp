/*
 * Finds the hero once, at creation, by searching up the parents; each trigger contact then goes to
 * it, or is dropped when there is none.
 */
#include "hero/sword_relay.h"

#include "hero/character.h"
#include "host/log.h"

namespace shardkeep {

void SwordRelay::OnCreated() {
  BrimBehaviour::OnCreated();
  _character = host::Ref<Character>(Owner().GetInParents<Character>(true));
  if (!_character)
    host::Log::Error("sword on '" + Owner().Name() + "' finds no hero above it");
}

void SwordRelay::OnTriggerContact(host::Collider& other) {
  if (Character* hero = _character.Get()) hero->OnTriggerContact(other);
}

}  // namespace shardkeep
