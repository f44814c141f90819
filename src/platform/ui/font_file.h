#pragma once

// The interface's font file: SHARDKEEP_FONT (a TrueType file) when set, used or refused as it
// stands; else DejaVu Sans from the fonts-dejavu-core package, bold first.
#include <optional>
#include <string>

namespace platform::ui {

struct FontChoice {
  std::string file;   // set when found
  std::string error;  // one line naming where it looked, when not

  bool Ok() const { return error.empty(); }
};

FontChoice FindInterfaceFont();
// The same with the override and the folder given, for tests.
FontChoice FindInterfaceFont(const std::optional<std::string>& override, const std::string& folder);

}  // namespace platform::ui
