#include "hero/character_fx.h"

#include <cmath>
#include <string>
#include <vector>

#include "hero/character.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/render.h"
#include "host/ui.h"
#include "host/world.h"

namespace shardkeep {

namespace {

constexpr float kDeathFxHeight = 0.5f;
constexpr float kDeathFxLife = 1;
constexpr float kGuideRayLift = 0.2f;  // starts inside the hero's feet, not in the ground
constexpr float kGuideRayLength = 1000;

// The layers a ray meets unless told otherwise: all but the one set aside for that.
host::LayerMask DefaultRayLayers(host::World& world) {
  const int ignored = host::Layers::IndexOf(world, "Ignore Raycast");
  return ignored < 0 ? host::LayerMask::All() : ~host::LayerMask::Of(ignored);
}

}  // namespace

void CharacterFx::OnCreated() {
  BrimBehaviour::OnCreated();
  _character = host::Ref<Character>(Get<Character>());
  _line = host::Ref<host::LineStrip>(Owner().GetInChildren<host::LineStrip>(true));
  Character* hero = _character.Get();
  if (!hero) {
    host::Log::Error("hero effects on '" + Owner().Name() + "' find no hero on their object");
    return;
  }
  if (host::Slider* slider = _slider.Get()) slider->SetMax(static_cast<float>(hero->maxHealth()));

  hero->isJumping.Add(*this, [this](bool jump) {
    if (jump) PlayFx(_jumpFx.Get());
  });
  hero->isGroundChange.Add(*this, [this](bool isGround) {
    if (isGround) PlayFx(_isGroundFx.Get());
  });
  hero->Dash.Add(*this, [this](bool dash) {
    PlayFx(dash ? _dashFxStart.Get() : _dashFxEnd.Get());
  });
  hero->CurrentHealthChange.Add(*this, [this](int health) { UpdateHealthUI(health); });
  hero->isDead.Add(*this, [this] { LeaveDeathFx(); });
}

void CharacterFx::UpdateHealthUI(int health) {
  if (host::Slider* slider = _slider.Get()) slider->SetValue(static_cast<float>(health));
  if (host::Text* text = _textHealth.Get()) text->text = std::to_string(health);
}

void CharacterFx::PlayFx(host::ParticleEffect* fx) {
  if (!fx) return;
  if (!fx->Owner().ActiveInHierarchy()) fx->Owner().SetActive(true);
  fx->Play();
}

void CharacterFx::LeaveDeathFx() {
  if (_deathFx) {
    const host::Vec3 at = GetTransform().Position() + host::kVecUp * kDeathFxHeight;
    host::SceneObject& copy = _deathFx->Instantiate(GetWorld(), at, host::QuatIdentity());
    GetWorld().Destroy(copy, kDeathFxLife);
  }
  // The respawn turns the hero back on; until then nothing of it runs or shows.
  Owner().SetActive(false);
}

void CharacterFx::OnAfterFrame() { UpdateLandingGuide(); }

void CharacterFx::UpdateLandingGuide() {
  const host::Vec3 from = GetTransform().Position();
  const auto hit = host::Physics::Of(GetWorld())
                       .Raycast(from + host::kVecUp * kGuideRayLift, -host::kVecUp,
                                kGuideRayLength, DefaultRayLayers(GetWorld()));
  if (!hit) return;  // over the void the guide keeps its last look

  int count = 0;
  if (_distanceDot > 0) {
    // Halves go to the even neighbour (the default rounding mode).
    count = static_cast<int>(std::nearbyint(host::Distance(from, hit->point) / _distanceDot));
  }
  if (host::LineStrip* line = _line.Get()) {
    std::vector<host::Vec3> points;
    for (int i = 0; i < count; ++i) points.push_back(from - host::kVecUp * (_distanceDot * i));
    line->SetPoints(std::move(points));
  }
  if (host::SceneObject* marker = _previewMove.Get())
    marker->GetTransform().SetPosition(hit->point);
}

}  // namespace shardkeep
