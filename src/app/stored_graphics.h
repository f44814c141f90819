#pragma once

#include <optional>

#include "host/graphics_quality.h"

namespace host {
class Prefs;
class World;
}  // namespace host

namespace app {

// The quality the player chose on an earlier launch, kept with the preferences. A stored value
// that names no quality is said in one log line and reads as no choice, so this machine's
// first frames choose again.
std::optional<host::GraphicsQuality> StoredGraphicsQuality(const host::Prefs& prefs);

// Puts the stored choice, if any, into the world's graphics settings.
void RestoreGraphicsQuality(host::World& world);

}  // namespace app
