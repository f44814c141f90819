#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace shardkeep {

class Character;

// Sits on the sword's own object, which the arm carries, and hands its trigger contacts to the
// hero: contacts only reach behaviours on the collider's object.
class SwordRelay : public BrimBehaviour {
 public:
  Character* character() const { return _character.Get(); }

 protected:
  void OnCreated() override;
  void OnTriggerContact(host::Collider& other) override;

 private:
  host::Ref<Character> _character;
};

}  // namespace shardkeep
