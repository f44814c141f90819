#pragma once

#include <string>
#include <utility>

namespace shardkeep {

// Markers for how the editor shows designer fields. Nothing reads them at run time.

// Hide the marked field while the field named ConditionalSourceField equals
// HideWhenEqualToValue.
struct BrimBoolHideAttribute {
  std::string ConditionalSourceField;
  bool HideWhenEqualToValue = false;

  BrimBoolHideAttribute() = default;
  BrimBoolHideAttribute(std::string conditionalSourceField, bool hideWhenEqualToValue)
      : ConditionalSourceField(std::move(conditionalSourceField)),
        HideWhenEqualToValue(hideWhenEqualToValue) {}
};

// Show the marked field without letting it be edited.
struct BrimReadOnlyAttribute {};

}  // namespace shardkeep
