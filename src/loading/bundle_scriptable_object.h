#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/async.h"
#include "host/json.h"

namespace shardkeep {

// One scene of the bundle: its name and the reference it loads from.
struct CustomDict {
  std::string nameMonster;
  host::AssetRef refMonster;

  static CustomDict FromJson(const host::FieldReader& in);
};

// Data asset mapping scene names to scene references:
// {"dictMonster": [{"nameMonster": "Map1", "refMonster": "Map1"}, ...]}.
struct BundleScriptableObject {
  std::vector<CustomDict> dictMonster;

  // Refuses a name given twice, naming the entry.
  static BundleScriptableObject FromJson(const host::FieldReader& in);

  // Scene name -> reference, in list order; a repeated name (only possible when the list was
  // filled in code) is logged and the first entry kept.
  std::map<std::string, host::AssetRef> GetDictionnary() const;
  // The scene names in list order.
  std::vector<std::string> SceneNames() const;
};

}  // namespace shardkeep
