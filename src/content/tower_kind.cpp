/*
 * Reads tower files and refuses, at load, a kind that could not work in play. The FromJson
 * functions read and check the fields of the file itself, keeping asset paths as plain strings.
 * LoadTowerKind then loads what those paths name and checks each asset against what the tower's
 * code expects of it. CheckTowerTemplates runs later, once templates exist, and matches them to
 * the kinds by name.
 */
#include "content/tower_kind.h"

#include "content/field_checks.h"
#include "content/kind_checks.h"
#include "content/state_list_check.h"
#include "host/animation.h"
#include "host/assets.h"
#include "towers/tower_states.h"

namespace shardkeep::content {

namespace {

// The attack state sets "Attack" and shoots when the clip raises OnAction; without either the
// tower would never fire.
void CheckAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  RequireParameters(controller, in, "animator",
                    {{"Attack", host::AnimatorParameterKind::Trigger}});
  if (!RaisesEvent(controller, "OnAction"))
    in.Fail("animator", controller.Source() + " has no clip raising the event OnAction");
}

// The tower's bar sets off "Health" on its controller at every change of health.
void CheckBarAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  RequireParameters(controller, in, "animator", {{"Health", host::AnimatorParameterKind::Trigger}});
}

}  // namespace

TowerLook TowerLook::FromJson(const host::FieldReader& in) {
  TowerLook look;
  // These words are the only ones a file may use. A new body needs an entry here, a value in
  // TowerModel and a case in BuildTowerModel.
  look.model = in.GetOneOf<TowerModel>("model", {{"archer", TowerModel::Archer},
                                                 {"mortar", TowerModel::Mortar},
                                                 {"sentry", TowerModel::Sentry}});
  look.scale = Positive(in, "scale", look.scale);
  look.color = in.Get<host::Color>("color");
  look.colliderSize = in.Get<host::Vec3>("colliderSize");
  // Asks for all three to be above 0 and negates that, so a NaN is refused too, which a test for
  // "0 or less" would let through. A size of {1, 0, 1} fails because of its y.
  if (!(look.colliderSize.x > 0 && look.colliderSize.y > 0 && look.colliderSize.z > 0))
    in.Fail("colliderSize", "must be above 0 on every axis");
  look.firePoint = in.Get<host::Vec3>("firePoint");
  look.ringSprite = in.Get("ringSprite", look.ringSprite.c_str());

  const host::FieldReader bar = in.Object("healthBar");
  ReadHealthBar(bar, look.barHeight, look.barSize, look.barFill);
  // This is the bar's own controller, read from inside "healthBar"; the "animator" at the top of
  // the file is the model's.
  look.barAnimator = bar.Get<std::string>("animator");

  look.muzzleFx = EffectLook::Read(in.Object("muzzleFx"));
  look.deathFx = EffectLook::Read(in.Object("deathFx"));
  return look;
}

TowerKindRecord TowerKindRecord::FromJson(const host::FieldReader& in) {
  TowerKindRecord r;
  r.animator = in.Get<std::string>("animator");
  r.states = in.Get<std::string>("states");
  r.projectile = in.Get<std::string>("projectile");
  r.look = TowerLook::FromJson(in.Object("look"));
  return r;
}

TowerKind LoadTowerKind(host::Assets& assets, std::string_view path) {
  TowerKind kind = StartKind<TowerKind>(assets, path);
  // The record is already filled by StartKind. The file is opened again for its readers, so that a
  // fault in a named asset is blamed on the field that names it; bar does this for the animator
  // within "healthBar".
  const KindFile in(assets, path);
  const host::FieldReader look = in.Object("look");
  const host::FieldReader bar = look.Object("healthBar");

  const TowerKindRecord& record = *kind.record;
  kind.animator = LoadAnimator(assets, in, record.animator, &CheckAnimator);
  kind.barAnimator = LoadAnimator(assets, bar, record.look.barAnimator, &CheckBarAnimator);

  kind.states = LoadNamedAsset<StatesContainer>(assets, in, "states", record.states);
  // All four states must be in the list. Further names are accepted as long as they are registered
  // for Tower and none appears twice.
  CheckStateList<Tower>(assets, record.states, *kind.states, "tower",
                        {"TIdle", "TTargeting", "TAttack", "TDeath"}, in);

  // Checked before loading, so that a missing projectile is reported against this tower's field
  // rather than against a file that is not there.
  RequireAsset(assets, in, "projectile", record.projectile);
  kind.projectile = LoadProjectileKind(assets, record.projectile);
  return kind;
}

std::vector<TowerKind> LoadTowerKinds(host::Assets& assets, std::string_view folder) {
  return LoadKinds(assets, folder, &LoadTowerKind);
}

void CheckTowerTemplates(host::Assets& assets, const std::vector<TowerKind>& offered,
                         const std::vector<host::TemplateRef>& templates) {
  // Stops at the first kind without a template. Empty template references are skipped, and
  // templates that match no offered kind are accepted.
  for (const TowerKind& kind : offered) {
    bool found = false;
    for (const host::TemplateRef& prefab : templates)
      found = found || (prefab && prefab->Name() == kind.name());
    if (!found)
      throw host::AssetError(assets.DisplayName(kind.file), "name",
                             "no tower template is named \"" + kind.name() +
                                 "\": buying it would take the coins and place nothing");
  }
}

}  // namespace shardkeep::content
