#include "content/tower_kind.h"
#include "content/field_checks.h"
#include "content/state_list_check.h"
#include "towers/tower_states.h"

#include "host/animation.h"
#include "host/assets.h"

namespace shardkeep::content {

namespace {

bool HasTrigger(const host::AnimatorController& controller, std::string_view name) {
  const int index = controller.FindParameter(name);
  return index >= 0 && controller.Parameters()[index].kind == host::AnimatorParameterKind::Trigger;
}

bool RaisesEvent(const host::AnimatorController& controller, std::string_view operation) {
  for (const auto& state : controller.States())
    for (const auto& event : state.events)
      if (event.operation == operation) return true;
  return false;
}

// The attack state sets "Attack" and shoots when the clip raises OnAction; without either the
// tower would never fire.
void CheckAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  if (!HasTrigger(controller, "Attack"))
    in.Fail("animator", controller.Source() + " has no trigger parameter \"Attack\"");
  if (!RaisesEvent(controller, "OnAction"))
    in.Fail("animator", controller.Source() + " has no clip raising the event OnAction");
}

}  // namespace

TowerEffectLook TowerEffectLook::FromJson(const host::FieldReader& in) {
  TowerEffectLook e;
  e.duration = Positive(in, "duration", e.duration);
  e.color = in.Get<host::Color>("color");
  return e;
}

TowerLook TowerLook::FromJson(const host::FieldReader& in) {
  TowerLook look;
  look.model = in.GetOneOf<TowerModel>("model", {{"archer", TowerModel::Archer},
                                                 {"mortar", TowerModel::Mortar},
                                                 {"sentry", TowerModel::Sentry}});
  look.scale = Positive(in, "scale", look.scale);
  look.color = in.Get<host::Color>("color");
  look.colliderSize = in.Get<host::Vec3>("colliderSize");
  if (!(look.colliderSize.x > 0 && look.colliderSize.y > 0 && look.colliderSize.z > 0))
    in.Fail("colliderSize", "must be above 0 on every axis");
  look.firePoint = in.Get<host::Vec3>("firePoint");
  look.ringSprite = in.Get("ringSprite", look.ringSprite.c_str());

  const host::FieldReader bar = in.Object("healthBar");
  look.barHeight = Positive(bar, "height", look.barHeight);
  look.barSize = bar.Get<host::Vec2>("size", look.barSize);
  if (!(look.barSize.x > 0 && look.barSize.y > 0)) bar.Fail("size", "must be above 0 both ways");
  look.barFill = bar.Get<host::Color>("fill", look.barFill);
  look.barAnimator = bar.Get<std::string>("animator");

  look.muzzleFx = TowerEffectLook::FromJson(in.Object("muzzleFx"));
  look.deathFx = TowerEffectLook::FromJson(in.Object("deathFx"));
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
  TowerKind kind;
  kind.file = std::string(path);
  kind.data = assets.Load<TowerData>(path);
  kind.record = assets.Load<TowerKindRecord>(path);

  const auto document = assets.LoadJson(path);
  const host::FieldReader in(*document, assets.DisplayName(path));
  const host::FieldReader look = in.Object("look");
  const host::FieldReader bar = look.Object("healthBar");

  // Errors inside the named files name those files; a missing one is blamed on this field.
  auto requireAsset = [&](const host::FieldReader& where, const std::string& named,
                          std::string_view field) {
    if (!assets.Exists(named)) where.Fail(field, "no asset \"" + named + "\"");
  };
  const TowerKindRecord& record = *kind.record;
  requireAsset(in, record.animator, "animator");
  kind.animator = assets.Load<host::AnimatorController>(record.animator);
  CheckAnimator(*kind.animator, in);

  requireAsset(bar, record.look.barAnimator, "animator");
  kind.barAnimator = assets.Load<host::AnimatorController>(record.look.barAnimator);
  if (!HasTrigger(*kind.barAnimator, "Health"))
    bar.Fail("animator", record.look.barAnimator + " has no trigger parameter \"Health\"");

  requireAsset(in, record.states, "states");
  kind.states = assets.Load<StatesContainer>(record.states);
  CheckStateList<Tower>(assets, record.states, *kind.states, "tower",
                        {"TIdle", "TTargeting", "TAttack", "TDeath"}, in);

  requireAsset(in, record.projectile, "projectile");
  kind.projectile = LoadProjectileKind(assets, record.projectile);
  return kind;
}

std::vector<TowerKind> LoadTowerKinds(host::Assets& assets, std::string_view folder) {
  std::vector<TowerKind> kinds;
  for (const std::string& path : assets.List(folder, "json"))
    kinds.push_back(LoadTowerKind(assets, path));
  return kinds;
}

void CheckTowerTemplates(host::Assets& assets, const std::vector<TowerKind>& offered,
                         const std::vector<host::TemplateRef>& templates) {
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
