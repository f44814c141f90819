#pragma once

#include <string>

#include "core/brim_behaviour.h"
#include "host/event.h"

namespace host {
class Prefs;
}

namespace shardkeep {

// A typed layer over the preferences store. Every stored key is prefix + key + version, so a
// new version starts a fresh set of keys.
class ADataManager : public BrimBehaviour {
 public:
  ADataManager(std::string prefix, int version) : _version(version), _prefix(std::move(prefix)) {}

  std::string GetKey(const std::string& key) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll(bool forceDeletion);
  void ForceSave();

  int GetInt(const std::string& key, int defaultValue) const;
  void SetInt(const std::string& key, int value);
  bool GetBool(const std::string& key, bool defaultValue) const;  // true only for a stored 1
  void SetBool(const std::string& key, bool value);
  float GetFloat(const std::string& key, float defaultValue) const;
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& value) const;
  void SetString(const std::string& key, const std::string& value);

 private:
  host::Prefs& Store() const;

  int _version;
  std::string _prefix;
};

// The player's stored progress and the coin balance of the running game; the registry's
// DATAMANAGER.
class DataManager : public ADataManager {
 public:
  static inline const std::string PSEUDO = "PSEUDO";
  static inline const std::string LEVEL = "LEVEL";
  static inline const std::string NUMCHARACTER = "NUMCHARACTER";
  static constexpr int DEFAULT_LEVEL = 1;

  DataManager() : ADataManager("", 1) { JoinRegistry(*this); }

  host::Event<int> onCoinUpdated;

  int coin() const { return _coin; }
  // Not stored; fires onCoinUpdated only when the balance changes.
  void SetCoin(int value);

  int GetLevel() const;
  int NextLevel();
  int PrevLevel();
  std::string GetPseudo() const;
  void SetPseudo(const std::string& pseudo);
  int GetNumCharacter() const;
  void SetNumCharacter(int num);
  void UnlockNumCharacter(int num);
  bool IsUnlockNumCharacter(int num);

 private:
  int _coin = 0;
};

}  // namespace shardkeep
