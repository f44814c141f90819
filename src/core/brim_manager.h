#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/brim_behaviour.h"
#include "host/event.h"

namespace shardkeep {

// Reports on played games: to the log, and to anyone listening (the run's trace).
class BrimAnalytics {
 public:
  void OnGameStarted(int level);
  void OnGameFinished(bool win, float score);

  host::Event<int> onGameStarted;
  host::Event<bool, float> onGameFinished;
};

// A/B samples: a stable answer per install and sample name, fixed for the rest of the run.
class BrimAbTesting {
 public:
  void SetInstallId(std::uint32_t id) { installId_ = id; }
  bool IsPlayerSample(const std::string& sample);

 private:
  std::uint32_t installId_ = 0;
  std::map<std::string, bool> answers_;
};

// The publisher kit's root manager: launch counting, analytics and A/B samples. No
// advertising, consent or network.
class BrimManager : public BrimBehaviour {
 public:
  static inline const std::string LAUNCHES_KEY = "BRIM_LAUNCHES";
  static inline const std::string INSTALL_KEY = "BRIM_INSTALL_ID";

  static BrimManager* Instance(const host::World& world) { return BRIMMANAGER(world); }

  bool IsFirstTimeAppLaunched() const { return launches_ == 1; }
  int LaunchCount() const { return launches_; }
  void OnGameStarted(int level) { analytics_.OnGameStarted(level); }

  BrimAnalytics& Analytics() { return analytics_; }
  BrimAbTesting& AbTesting() { return abTesting_; }

 protected:
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  int launches_ = 0;
  BrimAnalytics analytics_;
  BrimAbTesting abTesting_;
};

}  // namespace shardkeep
