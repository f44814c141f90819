/*
 * Reads and writes the player's progress through the world's preferences and keeps the coin
 * balance in memory. The typed getters and setters pass their key through GetKey, and DataManager
 * builds its level, name and character calls on them, so they share one key scheme. ForceSave is
 * the separate call that asks the store to save.
 */
#include "core/data_manager.h"

#include <limits>

#include "host/prefs.h"
#include "host/world.h"

namespace shardkeep {

namespace {
const char* const kDefaultPseudo = "Player";
// Means that no character has been stored yet; 0 could not say so, being the first character's
// number.
constexpr int kNoCharacter = -1;
}  // namespace

host::Prefs& ADataManager::Store() const { return GetWorld().GetPrefs(); }

// Prefix "p_", key "LEVEL" and version 2 give "p_LEVEL2".
std::string ADataManager::GetKey(const std::string& key) const {
  return _prefix + key + std::to_string(_version);
}

bool ADataManager::HasKey(const std::string& key) const { return Store().HasKey(GetKey(key)); }
void ADataManager::DeleteKey(const std::string& key) { Store().DeleteKey(GetKey(key)); }

// Goes straight to the store without GetKey, so it is not limited to this prefix and version.
void ADataManager::DeleteAll(bool forceDeletion) {
  if (forceDeletion) Store().DeleteAll();
}

void ADataManager::ForceSave() { Store().Save(); }

int ADataManager::GetInt(const std::string& key, int defaultValue) const {
  return Store().GetInt(GetKey(key), defaultValue);
}
void ADataManager::SetInt(const std::string& key, int value) { Store().SetInt(GetKey(key), value); }

// The default travels as 1 or 0, so a missing key with a true default reads as true.
bool ADataManager::GetBool(const std::string& key, bool defaultValue) const {
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

float ADataManager::GetFloat(const std::string& key, float defaultValue) const {
  return Store().GetFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(const std::string& key, float value) {
  Store().SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(const std::string& key, const std::string& value) const {
  return Store().GetString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) {
  Store().SetString(GetKey(key), value);
}

void DataManager::SetCoin(int value) {
  if (value == _coin) return;
  _coin = value;
  onCoinUpdated.Invoke(value);
}

int DataManager::GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }

// The stored level may come from a hand-edited file at either end of the int range: the steps
// stop there rather than overflow.
int DataManager::NextLevel() {
  const int level = GetLevel();
  const int next = level < std::numeric_limits<int>::max() ? level + 1 : level;
  SetInt(LEVEL, next);
  return next;
}

int DataManager::PrevLevel() {
  const int level = GetLevel();
  // Level 5 gives 4, while 1 and anything below it give 1.
  const int previous = level > DEFAULT_LEVEL ? level - 1 : DEFAULT_LEVEL;
  SetInt(LEVEL, previous);
  return previous;
}

std::string DataManager::GetPseudo() const { return GetString(PSEUDO, kDefaultPseudo); }
void DataManager::SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }
int DataManager::GetNumCharacter() const { return GetInt(NUMCHARACTER, kNoCharacter); }
void DataManager::SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }

// Each character has its own flag: 3 goes under "NUMCHARACTER3" before GetKey, apart from the
// chosen number under NUMCHARACTER.
void DataManager::UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }

// Not const, because asking also writes the flag of character 0.
bool DataManager::IsUnlockNumCharacter(int num) {
  UnlockNumCharacter(0);  // the first character is always free once anybody asks
  return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

}  // namespace shardkeep
