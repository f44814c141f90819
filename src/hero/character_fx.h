#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"
#include "host/template.h"

namespace host {
class LineStrip;
class ParticleEffect;
class SceneObject;
class Slider;
class Text;
}  // namespace host

namespace shardkeep {

class Character;

// What the player sees of the hero besides its animation: the jump, landing and dash effects,
// the health bar and number, the death burst, and the dotted guide down to where it will land.
// Its death listener also takes the hero out of the scene until the respawn brings it back.
class CharacterFx : public BrimBehaviour {
 public:
  host::Ref<host::ParticleEffect> _jumpFx;
  host::Ref<host::ParticleEffect> _isGroundFx;
  host::Ref<host::ParticleEffect> _dashFxStart;
  host::Ref<host::ParticleEffect> _dashFxEnd;
  host::TemplateRef _deathFx;  // copied where the hero falls
  float _distanceDot = 0.5f;   // spacing of the guide's dots, world units
  host::Ref<host::SceneObject> _previewMove;  // the marker on the ground under the hero
  host::Ref<host::Text> _textHealth;
  host::Ref<host::Slider> _slider;

  host::LineStrip* line() const { return _line.Get(); }
  Character* character() const { return _character.Get(); }

  void UpdateHealthUI(int health);
  void PlayFx(host::ParticleEffect* fx);

 protected:
  void OnCreated() override;
  void OnAfterFrame() override;

 private:
  void LeaveDeathFx();
  void UpdateLandingGuide();

  host::Ref<host::LineStrip> _line;
  host::Ref<Character> _character;
};

}  // namespace shardkeep
