/*
 * Reads the graphics quality saved in the preferences and hands it to the world's graphics
 * settings; a missing key or an unknown value leaves those settings as they are.
 */
#include "app/stored_graphics.h"

#include <string>
#include <string_view>

#include "host/log.h"
#include "host/prefs.h"
#include "host/world.h"

namespace app {

std::optional<host::GraphicsQuality> StoredGraphicsQuality(const host::Prefs& prefs) {
  const std::string& key = host::GraphicsSettings::kPrefsKey;
  if (!prefs.HasKey(key)) return std::nullopt;
  // A number stored under the key reads as this, which no name can be.
  constexpr std::string_view kNotText = "\x01";
  const std::string name = prefs.GetString(key, kNotText);
  if (auto quality = host::GraphicsQualityNamed(name)) return quality;
  const std::string shown = name == kNotText ? "a number" : "\"" + name + "\"";
  host::Log::Error("preferences: " + key + " holds " + shown +
                   ", not \"high\" or \"low\"; the graphics quality is chosen afresh");
  return std::nullopt;
}

void RestoreGraphicsQuality(host::World& world) {
  if (auto quality = StoredGraphicsQuality(world.GetPrefs()))
    world.Services().Owned<host::GraphicsSettings>().Choose(*quality);
}

}  // namespace app
