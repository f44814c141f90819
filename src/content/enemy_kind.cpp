/*
 * Turns an enemy's JSON file into an EnemyKind whose data, animator and states have been checked
 * against each other. The FromJson functions read the record's plain values and asset paths;
 * LoadEnemyKind then loads what those paths name and checks it. Problems are reported through the
 * reader's Fail, on the field at fault.
 */
#include "content/enemy_kind.h"

#include "content/field_checks.h"
#include "content/kind_checks.h"
#include "content/state_list_check.h"
#include "enemies/enemy_states.h"
#include "host/animation.h"
#include "host/assets.h"

namespace shardkeep::content {

namespace {

// EnemyData checks its own numbers; these are about how they sit together in a kind.
void CheckData(const EnemyData& data, const host::FieldReader& in) {
  if (data.name.empty()) in.Fail("name", "must not be empty: it is the kind's pool tag");
  // Equal ranges pass: 8 and 8 is accepted, an aggroRange of 8 with a deaggroRange of 7 is not.
  if (data.deaggroRange < data.aggroRange)
    in.Fail("deaggroRange", "must not be below aggroRange: a chased hero would be given up "
                            "on while still in aggro range");
}

// Clips and parameters the enemy's code and the attack relay rely on.
void CheckAnimator(const host::AnimatorController& controller, const host::FieldReader& in) {
  RequireParameters(controller, in, "animator",
                    {{"Move", {}}, {"Attack", {}}, {"Damaged", {}}, {"Death", {}}});
  // One missing event is enough to fail, and the message lists all three whichever is absent.
  if (!RaisesEvent(controller, "OnStartAttack") || !RaisesEvent(controller, "OnHitAttack") ||
      !RaisesEvent(controller, "OnEndAttack"))
    in.Fail("animator", controller.Source() +
                            " needs the clip events OnStartAttack, OnHitAttack and OnEndAttack");
}

}  // namespace

EnemyAgentSettings EnemyAgentSettings::FromJson(const host::FieldReader& in) {
  // The default-built struct supplies the fallbacks, so a file without "speed" gets 3.5, while an
  // explicit 0 fails.
  EnemyAgentSettings s;
  s.speed = Positive(in, "speed", s.speed);
  s.acceleration = Positive(in, "acceleration", s.acceleration);
  s.angularSpeed = Positive(in, "angularSpeed", s.angularSpeed);
  s.radius = Positive(in, "radius", s.radius);
  s.height = Positive(in, "height", s.height);
  // A bit mask, so it skips the Positive check: its default of -1 has every bit set and would be
  // refused there.
  s.areaMask = in.Get<int>("areaMask", s.areaMask);
  return s;
}

DamageNumberLook DamageNumberLook::FromJson(const host::FieldReader& in) {
  DamageNumberLook n;
  n.lifeTime = Positive(in, "lifeTime", n.lifeTime);
  n.fadeEnd = in.Get<bool>("fadeEnd", n.fadeEnd);
  // No fallback is passed for the colour, unlike for its neighbours.
  n.color = in.Get<host::Color>("color");
  n.fontSize = Positive(in, "fontSize", n.fontSize);
  return n;
}

EnemyLook EnemyLook::FromJson(const host::FieldReader& in) {
  EnemyLook look;
  // A new body needs a name here and a case in BuildEnemyModel's switch.
  look.model = in.GetOneOf<EnemyModel>(
      "model",
      {{"grunt", EnemyModel::Grunt}, {"runner", EnemyModel::Runner}, {"brute", EnemyModel::Brute}});
  look.scale = Positive(in, "scale", look.scale);
  look.body = in.Get<host::Color>("body");
  look.trim = in.Get<host::Color>("trim");
  look.accent = in.Get<host::Color>("accent");

  // The radius and height are checked together after defaults are applied. A file giving only a
  // radius of 1 fails, since the default height of 1.8 is below 2.
  ReadCapsule(in.Object("collider"), look.colliderRadius, look.colliderHeight);

  ReadHealthBar(in.Object("healthBar"), look.barHeight, look.barSize, look.barFill);

  look.hitFx = EffectLook::Read(in.Object("hitFx"));
  look.spawnFx = EffectLook::Read(in.Object("spawnFx"));
  look.deathFx = EffectLook::Read(in.Object("deathFx"));
  look.damageNumber = DamageNumberLook::FromJson(in.Object("damageNumber"));
  return look;
}

EnemyKindRecord EnemyKindRecord::FromJson(const host::FieldReader& in) {
  EnemyKindRecord r;
  r.animator = in.Get<std::string>("animator");
  r.states = in.Get<std::string>("states");
  r.agent = EnemyAgentSettings::FromJson(in.Object("agent"));
  r.look = EnemyLook::FromJson(in.Object("look"));
  return r;
}

EnemyKind LoadEnemyKind(host::Assets& assets, std::string_view path) {
  // Must come first: the checks and loads below dereference the kind's data and record.
  EnemyKind kind = StartKind<EnemyKind>(assets, path);
  const KindFile in(assets, path);
  CheckData(*kind.data, in);

  kind.animator = LoadAnimator(assets, in, kind.record->animator, &CheckAnimator);
  kind.states = LoadNamedAsset<StatesContainer>(assets, in, "states", kind.record->states);
  // Tested before the check by name, so an empty container gets its own message.
  if (kind.states->states.empty()) in.Fail("states", kind.record->states + " lists no states");
  // Without EDeath dead enemies never go back to their pool and the wave never ends; without
  // the others the enemy never attacks, never recovers from a blow or never moves.
  CheckStateList<Enemy>(assets, kind.record->states, *kind.states, "enemy",
                        {"ETarget", "EAttack", "EDeath", "EReceiveDamage"}, in);
  return kind;
}

std::vector<EnemyKind> LoadEnemyKinds(host::Assets& assets, std::string_view folder) {
  return LoadKinds(assets, folder, &LoadEnemyKind);
}

}  // namespace shardkeep::content
