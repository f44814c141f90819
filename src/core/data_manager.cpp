#include "core/data_manager.h"

#include <algorithm>

#include "host/prefs.h"
#include "host/world.h"

namespace shardkeep {

namespace {
const char* const kDefaultPseudo = "Player";
constexpr int kNoCharacter = -1;
}  // namespace

host::Prefs& ADataManager::Store() const { return GetWorld().GetPrefs(); }

std::string ADataManager::GetKey(const std::string& key) const {
  return _prefix + key + std::to_string(_version);
}

bool ADataManager::HasKey(const std::string& key) const { return Store().HasKey(GetKey(key)); }
void ADataManager::DeleteKey(const std::string& key) { Store().DeleteKey(GetKey(key)); }

void ADataManager::DeleteAll(bool forceDeletion) {
  if (forceDeletion) Store().DeleteAll();
}

void ADataManager::ForceSave() { Store().Save(); }

int ADataManager::GetInt(const std::string& key, int defaultValue) const {
  return Store().GetInt(GetKey(key), defaultValue);
}
void ADataManager::SetInt(const std::string& key, int value) { Store().SetInt(GetKey(key), value); }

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

int DataManager::NextLevel() {
  const int next = GetLevel() + 1;
  SetInt(LEVEL, next);
  return next;
}

int DataManager::PrevLevel() {
  const int previous = std::max(DEFAULT_LEVEL, GetLevel() - 1);
  SetInt(LEVEL, previous);
  return previous;
}

std::string DataManager::GetPseudo() const { return GetString(PSEUDO, kDefaultPseudo); }
void DataManager::SetPseudo(const std::string& pseudo) { SetString(PSEUDO, pseudo); }
int DataManager::GetNumCharacter() const { return GetInt(NUMCHARACTER, kNoCharacter); }
void DataManager::SetNumCharacter(int num) { SetInt(NUMCHARACTER, num); }

void DataManager::UnlockNumCharacter(int num) { SetInt(NUMCHARACTER + std::to_string(num), 1); }

bool DataManager::IsUnlockNumCharacter(int num) {
  UnlockNumCharacter(0);  // the first character is always free once anybody asks
  return GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

}  // namespace shardkeep
