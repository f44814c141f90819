// The small data assets, each read through the call the game makes for it. The first byte picks
// the reader (the letter below; any other byte picks by its value), the rest is the file:
//   e  an enemy kind          enemies/fuzzed.json     LoadEnemyKind (data, look, agent, animator
//                                                     and state list it names)
//   t  a tower kind           towers/fuzzed.json      LoadTowerKind, then its template check
//   p  a projectile           projectiles/fuzzed.json LoadProjectileKind
//   h  the hero               hero/hero.json          LoadHero (tuning, curves, its animator)
//   a  an animator controller animators/fuzzed.json   Load<AnimatorController>, then played
//   s  a state list           states/fuzzed.json      Load<StatesContainer>
//   w  a wave set             waves/fuzzed.json       Load<WaveSet>
//   c  a curve                curves/fuzzed.json      Load<Curve>, then evaluated
//   b  the scene bundle       scenes/bundle.json      LoadSceneBundle
// A refused file must throw an AssetError naming the file and the problem; nothing else may
// escape, and what is accepted must be usable: a controller plays, a curve evaluates.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai/states_container.h"
#include "content/enemy_kind.h"
#include "content/hero_builder.h"
#include "content/map_builder.h"
#include "content/projectile_kind.h"
#include "content/tower_builder.h"
#include "content/tower_kind.h"
#include "fuzz_support.h"
#include "host/animation.h"
#include "host/assets.h"
#include "host/curve.h"
#include "host/world.h"
#include "waves/wave_set.h"

namespace {

using namespace fuzz_support;
namespace content = shardkeep::content;

struct Reader {
  char letter;
  const char* file;
  void (*read)(host::Assets& assets, const char* file);
};

// Every parameter set the way that makes the most transitions fire, then frames of several
// lengths, the last one far longer than any clip.
void Play(const std::shared_ptr<const host::AnimatorController>& controller) {
  static host::World world;
  host::SceneObject& object = world.CreateObject("Fuzzed");
  for (const host::AnimatorState& state : controller->States()) {
    for (const host::PoseTrack& track : state.pose) {
      host::Transform* at = &object.GetTransform();
      std::string_view path = track.path;
      while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (!name.empty()) {
          host::Transform* child = at->FindChild(name);
          at = child ? child : &world.CreateObject(std::string(name), at).GetTransform();
        }
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
      }
    }
  }
  auto& animator = object.Add<host::Animator>(controller);
  for (const host::AnimatorParameter& parameter : controller->Parameters()) {
    switch (parameter.kind) {
      case host::AnimatorParameterKind::Trigger: animator.SetTrigger(parameter.name); break;
      case host::AnimatorParameterKind::Bool: animator.SetBool(parameter.name, true); break;
      case host::AnimatorParameterKind::Float: animator.SetFloat(parameter.name, 1); break;
      case host::AnimatorParameterKind::Int: animator.SetInteger(parameter.name, 1); break;
    }
  }
  world.Frames(3, 1.0f / 60);
  animator.Rebind();
  world.Frame(1.0f / 60);
  world.Frame(5);
  animator.Play(controller->States().back().name);
  world.Frame(1.0f / 60);
  world.DestroyNow(object);
}

void Evaluate(const host::Curve& curve) {
  const float start = curve.StartTime();
  const float end = curve.EndTime();
  const float big = std::numeric_limits<float>::max();
  for (float time : {start, end, (start + end) / 2, start - 1, end + 1, start - 1000,
                     end + 1000, -big, big, std::numeric_limits<float>::infinity()}) {
    const float value = curve.Evaluate(time);
    (void)value;
  }
}

// What an accepted set promises the wave manager: every wave ends, so each has enemies to count
// and every roll of 0..100 hands one out.
void CheckWaves(const shardkeep::WaveSet& set) {
  for (const shardkeep::Wave& wave : set.waves) {
    Require(wave.amount >= 1, "an accepted wave without enemies");
    for (int roll = 0; roll <= 100; ++roll) {
      bool covered = false;
      for (const shardkeep::EnemyTable& table : wave.enemies)
        covered = covered || (table.min <= static_cast<float>(roll) &&
                              static_cast<float>(roll) <= table.max);
      Require(covered, "an accepted wave with a roll that hands out nothing");
    }
  }
}

const Reader kReaders[] = {
    {'e', "enemies/fuzzed.json",
     [](host::Assets& assets, const char* file) { content::LoadEnemyKind(assets, file); }},
    {'t', "towers/fuzzed.json",
     [](host::Assets& assets, const char* file) {
       const std::vector<content::TowerKind> kinds{content::LoadTowerKind(assets, file)};
       content::CheckTowerTemplates(assets, kinds, content::TowerTemplates(kinds));
     }},
    {'p', "projectiles/fuzzed.json",
     [](host::Assets& assets, const char* file) { content::LoadProjectileKind(assets, file); }},
    {'h', "hero/hero.json",
     [](host::Assets& assets, const char* file) { content::LoadHero(assets, file); }},
    {'a', "animators/fuzzed.json",
     [](host::Assets& assets, const char* file) {
       Play(assets.Load<host::AnimatorController>(file));
     }},
    {'s', "states/fuzzed.json",
     [](host::Assets& assets, const char* file) { assets.Load<shardkeep::StatesContainer>(file); }},
    {'w', "waves/fuzzed.json",
     [](host::Assets& assets, const char* file) {
       CheckWaves(*assets.Load<shardkeep::WaveSet>(file));
     }},
    {'c', "curves/fuzzed.json",
     [](host::Assets& assets, const char* file) { Evaluate(*assets.Load<host::Curve>(file)); }},
    {'b', "scenes/bundle.json",
     [](host::Assets& assets, const char* file) { content::LoadSceneBundle(assets, file); }},
};

const Reader& Pick(std::uint8_t selector) {
  for (const Reader& reader : kReaders)
    if (reader.letter == static_cast<char>(selector)) return reader;
  return kReaders[selector % std::size(kReaders)];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const AssetMirror mirror("data_asset",
                                  {"enemies/", "towers/", "projectiles/", "hero/", "animators/",
                                   "states/", "waves/", "curves/", "scenes/"});
  const Reader& reader = Pick(data[0]);
  mirror.Write(reader.file, AsText(data + 1, size - 1));
  host::Assets assets(mirror.Root());
  QuietLog log;
  try {
    reader.read(assets, reader.file);
  } catch (const host::AssetError& error) {
    RequireNamed(error);
  }
  return 0;
}
