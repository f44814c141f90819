/*
 * Helpers that check a kind file against the assets it names and report a mismatch on the field of
 * that file. LoadAnimator ties them together: it loads the controller, then runs the caller's
 * check, which can use RequireParameters and RaisesEvent.
 */
#include "content/kind_checks.h"

namespace shardkeep::content {

namespace {

// Each word ends in a space so that it fits straight before "parameter"; a value outside the enum
// adds nothing and the message still reads.
const char* KindName(host::AnimatorParameterKind kind) {
  switch (kind) {
    case host::AnimatorParameterKind::Trigger: return "trigger ";
    case host::AnimatorParameterKind::Bool: return "bool ";
    case host::AnimatorParameterKind::Float: return "float ";
    case host::AnimatorParameterKind::Int: return "int ";
  }
  return "";
}

}  // namespace

// KeptDocument must stay the first base: bases are initialised in declaration order, and the
// FieldReader's initialiser dereferences the document it holds.
KindFile::KindFile(host::Assets& assets, std::string_view path)
    : KeptDocument{assets.LoadJson(path)},
      host::FieldReader(*document, assets.DisplayName(path)) {}

void RequireAsset(const host::Assets& assets, const host::FieldReader& in, std::string_view field,
                  const std::string& path) {
  if (!assets.Exists(path)) in.Fail(field, "no asset \"" + path + "\"");
}

std::shared_ptr<const host::AnimatorController> LoadAnimator(
    host::Assets& assets, const host::FieldReader& in, const std::string& path,
    void (*check)(const host::AnimatorController&, const host::FieldReader&)) {
  auto controller = LoadNamedAsset<host::AnimatorController>(assets, in, "animator", path);
  check(*controller, in);
  return controller;
}

void RequireParameters(const host::AnimatorController& controller, const host::FieldReader& in,
                       std::string_view field, std::initializer_list<NeededParameter> needed) {
  for (const NeededParameter& parameter : needed) {
    const int index = controller.FindParameter(parameter.name);
    // The index is tested first because a negative one means no such parameter and must not reach
    // Parameters().
    if (index >= 0 &&
        (!parameter.kind || controller.Parameters()[index].kind == *parameter.kind))
      continue;
    in.Fail(field, controller.Source() + " has no " +
                       (parameter.kind ? KindName(*parameter.kind) : "") + "parameter \"" +
                       parameter.name + "\"");
  }
}

bool RaisesEvent(const host::AnimatorController& controller, std::string_view operation) {
  for (const auto& state : controller.States())
    for (const auto& event : state.events)
      if (event.operation == operation) return true;
  return false;
}

}  // namespace shardkeep::content
