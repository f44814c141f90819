/*
 * Translates a material's keywords, queue and blend settings into the style its surface is drawn
 * with. Opaque materials leave early with the default blend.
 */
#include "platform/gl/material_style.h"

#include <epoxy/gl.h>

#include "host/render.h"

namespace platform::gl {

namespace {

constexpr int kTransparentQueue = 3000;

// The engine's blend-factor codes as GL factors.
GLenum BlendFactor(int code, GLenum fallback) {
  switch (code) {
    case 0: return GL_ZERO;
    case 1: return GL_ONE;
    case 2: return GL_DST_COLOR;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_DST_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_COLOR;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_SRC_ALPHA_SATURATE;
    case 10: return GL_ONE_MINUS_SRC_ALPHA;
    default: return fallback;
  }
}

}  // namespace

SurfaceStyle StyleOf(const host::Material& material) {
  SurfaceStyle style;
  const bool premultiply = material.keywords.IsEnabled("_ALPHAPREMULTIPLY_ON");
  // One sign is enough: either keyword, or a queue of 3000 or more. Queue 2999 with neither
  // keyword stays opaque.
  style.transparent = premultiply || material.keywords.IsEnabled("_ALPHABLEND_ON") ||
                      material.renderQueue >= kTransparentQueue;
  if (!style.transparent) {
    // The test uses the material's own alpha, so it takes the whole surface: 0.4 hides it, 0.5
    // keeps it.
    style.hidden = material.keywords.IsEnabled("_ALPHATEST_ON") && material.color.a < 0.5f;
    return style;
  }
  style.blend.premultiply = premultiply;
  // The default of -1 matches no code and so selects the fallback. Premultiplied colour already
  // contains its alpha, hence GL_ONE there.
  style.blend.source =
      BlendFactor(material.GetInt("_SrcBlend", -1), premultiply ? GL_ONE : GL_SRC_ALPHA);
  style.blend.destination = BlendFactor(material.GetInt("_DstBlend", -1), GL_ONE_MINUS_SRC_ALPHA);
  style.blend.depthWrite = material.GetInt("_ZWrite", 0) != 0;
  return style;
}

}  // namespace platform::gl
