#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace host {
class Animator;
}

namespace shardkeep {

class Character;

// Turns the hero's events into the parameters of the hero's animator, and feeds it the running
// speed while the hero is on the ground.
class CharacterAnimator : public BrimBehaviour {
 public:
  host::Animator* anim() const { return _anim.Get(); }
  Character* character() const { return _character.Get(); }

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnAfterFrame() override;

 private:
  void SetTrigger(const char* name);

  host::Ref<host::Animator> _anim;
  host::Ref<Character> _character;
};

}  // namespace shardkeep
