#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/event.h"

namespace host {

// How much the window spends on a frame. High is the full look; Low is for slow GPUs and
// software GL: no shadows, fewer sparks, and the 3D scene drawn at a lower resolution.
enum class GraphicsQuality { High, Low };

// What a quality level means to the drawer.
struct GraphicsProfile {
  bool shadows = true;
  int maxParticles = 2000;       // sparks drawn a frame at the most
  float resolutionScale = 1.0f;  // of the window's pixels, for the 3D scene (the interface stays sharp)
};

GraphicsProfile ProfileOf(GraphicsQuality quality);

// The names stored with the preferences: "high", "low".
std::string_view NameOf(GraphicsQuality quality);
std::optional<GraphicsQuality> GraphicsQualityNamed(std::string_view name);

// The world's current choice, reached as world.Services().Owned<GraphicsSettings>(). Empty
// until the player or the first frames' measure chooses; the drawer uses High meanwhile.
class GraphicsSettings {
 public:
  // The preferences key the choice is kept under.
  static inline const std::string kPrefsKey = "GRAPHICS_QUALITY";

  std::optional<GraphicsQuality> Chosen() const { return chosen_; }
  GraphicsQuality Current() const { return chosen_.value_or(GraphicsQuality::High); }
  void Choose(GraphicsQuality quality) {
    const bool changed = chosen_ != quality;
    chosen_ = quality;
    if (changed) onChanged.Invoke(quality);
  }

  Event<GraphicsQuality> onChanged;

 private:
  std::optional<GraphicsQuality> chosen_;
};

}  // namespace host
