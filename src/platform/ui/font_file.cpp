/*
 * Chooses the interface's TrueType file by testing paths on disk. Only the presence of a regular
 * file is checked, not whether it holds a readable font, so loading can still fail later.
 */
#include "platform/ui/font_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef SHARDKEEP_FONT_DIR
#define SHARDKEEP_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace platform::ui {
namespace {

bool IsFile(const std::string& path) {
  // With an error_code, a missing or unreachable path gives false instead of a filesystem
  // exception.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

FontChoice FindInterfaceFont() {
  std::optional<std::string> override;
  // A variable that is set but empty counts as unset and leads to the default folder.
  if (const char* fromEnv = std::getenv("SHARDKEEP_FONT"); fromEnv && *fromEnv)
    override = fromEnv;
  return FindInterfaceFont(override, SHARDKEEP_FONT_DIR);
}

FontChoice FindInterfaceFont(const std::optional<std::string>& override,
                             const std::string& folder) {
  if (override) {
    if (IsFile(*override)) return {*override, {}};
    return {{}, "interface font not found: " + *override + " (from SHARDKEEP_FONT)"};
  }
  const std::string bold = folder + "/DejaVuSans-Bold.ttf";
  const std::string regular = folder + "/DejaVuSans.ttf";
  for (const std::string& file : {bold, regular})
    if (IsFile(file)) return {file, {}};
  return {{},
          "interface font not found: looked for " + bold + " and " + regular +
              " (install fonts-dejavu-core, or name a TrueType file in SHARDKEEP_FONT)"};
}

}  // namespace platform::ui
