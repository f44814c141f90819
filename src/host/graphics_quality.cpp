/*
 * Maps a quality level to the drawer's limits and to its stored name and back; High takes
 * GraphicsProfile's own defaults, and an unknown name gives nullopt instead of a level.
 */
#include "host/graphics_quality.h"

namespace host {

GraphicsProfile ProfileOf(GraphicsQuality quality) {
  switch (quality) {
    case GraphicsQuality::Low:
      return {.shadows = false, .maxParticles = 300, .resolutionScale = 0.5f};
    case GraphicsQuality::High:
      break;
  }
  return {};
}

std::string_view NameOf(GraphicsQuality quality) {
  return quality == GraphicsQuality::Low ? "low" : "high";
}

std::optional<GraphicsQuality> GraphicsQualityNamed(std::string_view name) {
  if (name == "high") return GraphicsQuality::High;
  if (name == "low") return GraphicsQuality::Low;
  return std::nullopt;
}

}  // namespace host
