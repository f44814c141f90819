/*
 * Turns a JSON list of names and references into records, then serves them as a lookup map or as
 * plain names. Reading throws on a repeated name, while the map is rebuilt on each call.
 */
#include "loading/bundle_scriptable_object.h"

#include <set>

#include "host/log.h"

namespace shardkeep {

CustomDict CustomDict::FromJson(const host::FieldReader& in) {
  return CustomDict{in.Get<std::string>("nameMonster"),
                    host::AssetRef{in.Get<std::string>("refMonster")}};
}

BundleScriptableObject BundleScriptableObject::FromJson(const host::FieldReader& in) {
  BundleScriptableObject bundle{in.Get<std::vector<CustomDict>>("dictMonster")};
  std::set<std::string> seen;
  for (std::size_t i = 0; i < bundle.dictMonster.size(); ++i) {
    const std::string& name = bundle.dictMonster[i].nameMonster;
    if (!seen.insert(name).second) {
      // The prefix appears only inside an enclosing record; at the top level, a repeat in the
      // third entry is reported as dictMonster[2].nameMonster.
      std::string field = in.Path().empty() ? "" : in.Path() + ".";
      field += "dictMonster[" + std::to_string(i) + "].nameMonster";
      throw host::AssetError(in.File(), field, "the scene name \"" + name + "\" is used twice");
    }
  }
  return bundle;
}

std::map<std::string, host::AssetRef> BundleScriptableObject::GetDictionnary() const {
  std::map<std::string, host::AssetRef> dict;
  for (const CustomDict& entry : dictMonster)
    if (!dict.emplace(entry.nameMonster, entry.refMonster).second)
      host::Log::Error("scene bundle: the scene name \"" + entry.nameMonster +
                       "\" is used twice; the first entry is kept");
  return dict;
}

// Repeated names stay in, so the result can be longer than the map from GetDictionnary.
std::vector<std::string> BundleScriptableObject::SceneNames() const {
  std::vector<std::string> names;
  names.reserve(dictMonster.size());
  for (const CustomDict& entry : dictMonster) names.push_back(entry.nameMonster);
  return names;
}

}  // namespace shardkeep
