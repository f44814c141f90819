#include "core/brim_manager.h"

#include <string_view>

#include "host/log.h"
#include "host/prefs.h"
#include "host/random.h"
#include "host/world.h"

namespace shardkeep {

namespace {

// The stream the install id is forked on; any fixed number keeps it apart from the game's.
constexpr std::uint64_t kInstallIdStream = 0x4b49542d49440001ull;

std::uint32_t Fnv1a(std::uint32_t seed, std::string_view text) {
  std::uint32_t hash = 2166136261u ^ seed;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

void BrimAnalytics::OnGameStarted(int level) {
  host::Log::Info("game started: level " + std::to_string(level));
  onGameStarted.Invoke(level);
}

void BrimAnalytics::OnGameFinished(bool win, float score) {
  host::Log::Info(std::string("game finished: ") + (win ? "won" : "lost") + ", score " +
                  std::to_string(score));
  onGameFinished.Invoke(win, score);
}

bool BrimAbTesting::IsPlayerSample(const std::string& sample) {
  auto [it, added] = answers_.try_emplace(sample, false);
  if (added) it->second = (Fnv1a(installId_, sample) & 1u) == 0;
  return it->second;
}

void BrimManager::OnCreated() {
  // The first kit keeps the place; a later one still counts its launch.
  host::Services& services = GetWorld().Services();
  if (!services.Get<BrimManager>()) services.Set(this);
  BrimBehaviour::OnCreated();

  host::Prefs& prefs = GetWorld().GetPrefs();
  launches_ = prefs.GetInt(LAUNCHES_KEY, 0) + 1;
  prefs.SetInt(LAUNCHES_KEY, launches_);
  // Drawn on a side generator: a first launch must not shift the game's seeded numbers. It
  // still follows the seed, so a seeded run from a fresh data folder repeats its A/B answers.
  if (!prefs.HasKey(INSTALL_KEY)) {
    host::Random ids = GetWorld().GetRandom().Fork(kInstallIdStream);
    prefs.SetInt(INSTALL_KEY, ids.Range(1, 0x7fffffff));
  }
  abTesting_.SetInstallId(static_cast<std::uint32_t>(prefs.GetInt(INSTALL_KEY, 0)));
}

void BrimManager::OnDestroyed() {
  BrimBehaviour::OnDestroyed();
  GetWorld().Services().Clear(*this);
}

}  // namespace shardkeep
