#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/particle_effects.h"
#include "host/curve.h"
#include "host/json.h"
#include "host/math.h"

namespace host {
class Assets;
class AnimatorController;
}  // namespace host

namespace shardkeep::content {

// Everything of the hero file: tuning, curves, body, look and the parts of its presentation.
struct HeroSettings {
  int maxHealth = 500;
  float moveSpeed = 7;
  float rotateSpeed = 5;
  float jumpForce = 30;
  float jumpTime = 2;
  float fallTime = 2;
  float dashTime = 2;
  float dashCooldown = 3;
  float dashForce = 7;
  float ultiTime = 7;
  float ultiCooldown = 3;
  host::Curve jumpCurve;
  host::Curve fallCurve;
  host::Curve dashCurve;

  std::string animator;  // asset path of the animator controller
  float mass = 1;
  float drag = 0;
  float capsuleRadius = 0.4f;
  float capsuleHeight = 1.8f;  // end to end; the capsule stands on the hero's origin
  host::Vec3 swordSize{0.12f, 0.9f, 0.12f};  // the blade's trigger box

  float distanceDot = 0.5f;  // landing guide spacing
  float guideWidth = 0.05f;
  host::Color guideColor{1, 1, 1, 0.7f};
  host::Color markerColor{1, 1, 1, 0.5f};

  float barHeight = 2.4f;
  host::Vec2 barSize{140, 18};
  host::Color barFill{0.2f, 0.85f, 0.25f, 1};

  std::vector<std::string> placerGround{"Default"};  // layers a tower may stand on
  host::Color placeValid{0.3f, 0.9f, 0.4f, 0.6f};
  host::Color placeInvalid{0.95f, 0.25f, 0.2f, 0.6f};

  host::Color body;
  host::Color trim;
  host::Color skin;
  host::Color blade;

  EffectLook jumpFx, landFx, dashStartFx, dashEndFx, deathFx, slashFx, spinFx;

  static HeroSettings FromJson(const host::FieldReader& in);
};

struct HeroAssets {
  std::string file;
  std::shared_ptr<const HeroSettings> settings;
  std::shared_ptr<const host::AnimatorController> animator;
};

// Reads hero/hero.json and the controller it names. A broken file throws an AssetError naming
// the file and the field, also when the controller lacks what the hero's code sets or calls.
HeroAssets LoadHero(host::Assets& assets, std::string_view path = "hero/hero.json");

}  // namespace shardkeep::content
