/*
 * Picks what an enemy walks towards and steers its nav agent there until the target is close
 * enough to attack. Without a target, FindTarget tries the hero, then the nearest reachable tower,
 * then falls back on the crystal; with one, HasTarget looks at it again on ticks spent out of
 * attack range. A hero too far off, or without a complete path, starts a count whose end drops the
 * target. Ranges are compared with squared distances throughout. Init must run first, since it
 * sets up the timer's callbacks and the tower condition.
 */
#include "enemies/e_target.h"

#include "ai/state_machine.h"
#include "core/crystal.h"
#include "core/game.h"
#include "core/map.h"
#include "enemies/e_attack.h"
#include "hero/character.h"
#include "host/animation.h"
#include "towers/player.h"
#include "towers/tower.h"

namespace shardkeep {

namespace {

// Null while there is no player or the player has no hero, so callers check it or rely on
// CheckIfPlayerInRange having done so.
Character* Hero(const host::World& world) {
  Player* player = BrimBehaviour::PLAYER(world);
  return player ? player->Character.Get() : nullptr;
}

Crystal* LevelCrystal(const host::World& world) {
  Game* game = BrimBehaviour::GAME(world);
  Map* map = game ? game->map.Get() : nullptr;
  return map ? map->crystal.Get() : nullptr;
}

}  // namespace

void ETarget::Init(StateMachine<Enemy>& stateMachine) {
  AState::Init(stateMachine);
  if (Enemy* enemy = data()) _transform = host::Ref<host::Transform>(enemy->GetTransform());
  _pathTester = host::NavPath{};
  _deaggroTimer = Cooldown();
  // The callbacks are set once here; HasTarget later only calls Start, and the count relies on
  // them to cancel or finish itself.
  _deaggroTimer.OnUpdate([this](float) { DeaggroCheck(); }).OnComplete([this] { DeaggroEnd(); });
  _reachable = [this](Tower& tower) { return TestPathTower(tower); };
}

host::NavAgent* ETarget::Agent() const { return data()->agent(); }

// Enemy::OnDeath disables the agent, so this check also keeps OnEnter and OnUpdate from steering a
// dead enemy.
bool ETarget::AgentEnabled() const {
  host::NavAgent* agent = Agent();
  return agent && agent->Enabled();
}

void ETarget::SetMove(bool moving) const {
  if (host::Animator* animator = data()->animator()) animator->SetBool("Move", moving);
}

// Writes distance in both cases, as a squared value or kNoDistance. A true result also proves that
// the hero exists, which lets callers use it without a null check. With a range of 25, a hero 4
// units away gives 16 and passes.
bool ETarget::CheckIfPlayerInRange(float range, float& distance) const {
  Character* hero = Hero(GetWorld());
  if (!hero || !_transform) {
    distance = TowerManager::kNoDistance;
    return false;
  }
  distance = host::SquaredDistance(_transform->Position(), hero->GetTransform().Position());
  return distance <= range;
}

bool ETarget::TestPath(const host::Vec3& position) {
  host::NavAgent* agent = Agent();
  if (!agent) return false;
  // The agent refills the same path object: one allocation for the brain's life, not per test.
  agent->CalculatePath(position, _pathTester);
  // A partial path does not count: the target must be reachable all the way.
  return _pathTester.status == host::NavPathStatus::Complete;
}

bool ETarget::TestPathTower(Tower& tower) { return TestPath(tower.GetTransform().Position()); }

bool ETarget::CheckIfTowerInAggroRange(Tower*& nearest, float& distance) {
  // A tower out of aggro range would be refused anyway: it is not worth a path search.
  const float aggroRange = data()->settings->aggroRange;
  nearest = TowerManager::GetNearestTower(GetWorld(), _transform->Position(), distance, _reachable,
                                          aggroRange);
  return distance <= aggroRange;
}

// Sets no destination, because the hero moves: HasTarget renews it on the following ticks. The
// position stored here is the one DeaggroEnd later gives the agent.
void ETarget::FocusPlayer() {
  Enemy& enemy = *data();
  enemy.target = host::Ref<Damagable>(Hero(GetWorld()));
  enemy.posFromAggro = _transform->Position();
}

void ETarget::FocusTower(Tower& tower) {
  Enemy& enemy = *data();
  enemy.target = host::Ref<Damagable>(&tower);
  enemy.posFromAggro = _transform->Position();
  // Set once, at the choice; HasTarget does not renew it for a tower.
  if (host::NavAgent* agent = Agent()) agent->SetDestination(tower.GetTransform().Position());
}

void ETarget::FocusCrystal() {
  Enemy& enemy = *data();
  enemy.target = host::Ref<Damagable>(LevelCrystal(GetWorld()));
  // Goes back to the enemy's stored path, the same one Spawned gives the agent, instead of
  // computing a route to the crystal.
  if (host::NavAgent* agent = Agent()) agent->SetPath(enemy.path);
}

// The order of the tests is the priority: a reachable hero in aggro range wins even over a closer
// tower.
void ETarget::FindTarget() {
  const float aggroRange = data()->settings->aggroRange;
  float distance = 0;
  Character* hero = Hero(GetWorld());
  if (CheckIfPlayerInRange(aggroRange, distance) && TestPath(hero->GetTransform().Position())) {
    FocusPlayer();
    return;
  }
  Tower* nearest = nullptr;
  if (CheckIfTowerInAggroRange(nearest, distance) && nearest) {
    FocusTower(*nearest);
    return;
  }
  FocusCrystal();
}

// Handles a target that is out of attack range, by its kind: a hero is followed or given up, the
// crystal yields to a hero or tower that comes within aggro range, and a tower is kept.
void ETarget::HasTarget() {
  Enemy& enemy = *data();
  const EnemyData& settings = *enemy.settings;
  Damagable* target = enemy.target.Get();
  float distance = 0;

  if (auto* hero = dynamic_cast<Character*>(target)) {
    host::NavAgent* agent = Agent();
    if (agent) agent->SetDestination(hero->GetTransform().Position());
    const bool pathComplete = agent && agent->PathStatus() == host::NavPathStatus::Complete;
    // Being inside deaggroRange prevents a new count but does not stop a running one; only
    // DeaggroCheck does, at the aggroRange. With ranges of 25 and 100, a hero back at 36 leaves
    // the count running, and one at 16 ends it.
    if (CheckIfPlayerInRange(settings.deaggroRange, distance) && pathComplete) return;
    // Starting again on each tick would keep pushing the end of the count away.
    if (_IsDeaggro) return;
    _IsDeaggro = true;
    _deaggroTimer.Start(GetWorld(), settings.deaggroTimer);
    return;
  }

  if (dynamic_cast<Crystal*>(target)) {
    Character* player = Hero(GetWorld());
    if (CheckIfPlayerInRange(settings.aggroRange, distance) &&
        TestPath(player->GetTransform().Position())) {
      FocusPlayer();
      return;
    }
    Tower* nearest = nullptr;
    if (CheckIfTowerInAggroRange(nearest, distance) && nearest) FocusTower(*nearest);
  }
  // A tower: keep walking to where it stood when it was chosen.
}

// Runs on the timer's updates and calls off the giving up once the hero is back in aggro range,
// provided it is still the target.
void ETarget::DeaggroCheck() {
  Enemy* enemy = data();
  Character* hero = Hero(GetWorld());
  if (!enemy || !hero || enemy->target.Get() != hero) return;
  float distance = 0;
  if (!CheckIfPlayerInRange(enemy->settings->aggroRange, distance)) return;
  _deaggroTimer.Kill();
  _IsDeaggro = false;
}

void ETarget::StopDeaggro() {
  _deaggroTimer.Kill();
  _IsDeaggro = false;
}

void ETarget::DeaggroEnd() {
  Enemy* enemy = data();
  _IsDeaggro = false;
  if (!enemy) return;
  // Cleared before the change of state, so that OnEnter takes its search branch.
  enemy->target.Reset();
  if (host::NavAgent* agent = Agent()) agent->SetDestination(enemy->posFromAggro);
  stateMachine()->ChangeState<ETarget>();
}

// Entry sorts three cases: a living target in reach goes straight to EAttack, a living one out of
// reach is pursued, and a dead or absent one is dropped for a new search.
void ETarget::OnEnter() {
  AState::OnEnter();
  if (!AgentEnabled()) return;
  Enemy& enemy = *data();
  host::NavAgent& agent = *Agent();
  Damagable* target = enemy.target.Get();
  if (target && target->isAlive()) {
    if (enemy.IsTargetInAttackRange()) {
      agent.isStopped = true;
      stateMachine()->ChangeState<EAttack>();
      return;
    }
    // OnExit leaves the agent stopped, so each way of walking on from here must release it first.
    agent.isStopped = false;
    SetMove(true);
    HasTarget();
    return;
  }
  enemy.target.Reset();
  agent.isStopped = false;
  SetMove(true);
  FindTarget();
}

void ETarget::OnUpdate() {
  AState::OnUpdate();
  if (!AgentEnabled()) return;
  Enemy& enemy = *data();
  if (!enemy.target) {
    FindTarget();
  } else if (!enemy.IsTargetInAttackRange()) {
    HasTarget();
  } else {
    stateMachine()->ChangeState<EAttack>();
  }
}

void ETarget::OnExit() {
  AState::OnExit();
  StopDeaggro();
  SetMove(false);
  if (AgentEnabled()) Agent()->isStopped = true;
}

void ETarget::Reset() {
  AState::Reset();
  StopDeaggro();
}

}  // namespace shardkeep
