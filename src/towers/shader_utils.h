#pragma once

namespace host {
struct Material;
}

namespace shardkeep {

// Switches a standard material between its four render modes.
class ShaderUtils {
 public:
  enum class BlendMode { Opaque = 0, Cutout = 1, Fade = 2, Transparent = 3 };

  // Blend factors, depth writes, the three alpha keywords and the queue; a value outside the
  // enumeration changes nothing.
  static void ChangeRenderMode(host::Material& standardShaderMaterial, BlendMode blendMode);
};

}  // namespace shardkeep
