#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/animation.h"
#include "host/assets.h"
#include "host/json.h"

namespace shardkeep::content {

// What the kind files (enemies, towers, the hero, projectiles) share: their fields beyond what
// their records read, the assets they name, what their animator controllers must hold for the
// code that drives them, and reading a folder of them.

namespace kind_detail {
struct KeptDocument {
  std::shared_ptr<const host::Json> document;
};
}  // namespace kind_detail

// The fields of the kind file `path`, for checks beyond its records' own; errors name the file
// as the designer sees it. Keeps the document it reads.
class KindFile : private kind_detail::KeptDocument, public host::FieldReader {
 public:
  KindFile(host::Assets& assets, std::string_view path);
};

// The asset `path` that `field` of `in` names must be there: a missing one is blamed on that
// field, while errors inside it name its own file.
void RequireAsset(const host::Assets& assets, const host::FieldReader& in, std::string_view field,
                  const std::string& path);

template <class T>
std::shared_ptr<const T> LoadNamedAsset(host::Assets& assets, const host::FieldReader& in,
                                        std::string_view field, const std::string& path) {
  RequireAsset(assets, in, field, path);
  return assets.Load<T>(path);
}

// The kind's file name and what the file reads as its data and its record, loaded in that order.
template <class Kind>
Kind StartKind(host::Assets& assets, std::string_view path) {
  Kind kind;
  kind.file = std::string(path);
  kind.data = assets.Load<std::remove_const_t<typename decltype(kind.data)::element_type>>(path);
  kind.record = assets.Load<std::remove_const_t<typename decltype(kind.record)::element_type>>(path);
  return kind;
}

// The controller `in`'s "animator" field names, refused by `check` when it lacks what the
// unit's code sets or answers.
std::shared_ptr<const host::AnimatorController> LoadAnimator(
    host::Assets& assets, const host::FieldReader& in, const std::string& path,
    void (*check)(const host::AnimatorController&, const host::FieldReader&));

// A parameter the unit's code sets; without a kind, any kind will do.
struct NeededParameter {
  const char* name;
  std::optional<host::AnimatorParameterKind> kind;
};

// Fails on `field` of `in` for the first needed parameter the controller lacks or holds as
// another kind: the unit would stand frozen without a word.
void RequireParameters(const host::AnimatorController& controller, const host::FieldReader& in,
                       std::string_view field, std::initializer_list<NeededParameter> needed);

// Whether a clip of the controller raises the event `operation`.
bool RaisesEvent(const host::AnimatorController& controller, std::string_view operation);

// Every .json file of the folder through `load`, in name order.
template <class Kind>
std::vector<Kind> LoadKinds(host::Assets& assets, std::string_view folder,
                            Kind (*load)(host::Assets&, std::string_view)) {
  std::vector<Kind> kinds;
  for (const std::string& path : assets.List(folder, "json")) kinds.push_back(load(assets, path));
  return kinds;
}

}  // namespace shardkeep::content
