/*
 * Maps each blend mode to one full set of render settings and writes that set to the material.
 * ChangeRenderMode picks the row and Apply does the writing.
 */
#include "towers/shader_utils.h"

#include "host/render.h"

namespace shardkeep {

namespace {

// The engine's blend-factor codes.
constexpr int kBlendZero = 0;
constexpr int kBlendOne = 1;
constexpr int kBlendSrcAlpha = 5;
constexpr int kBlendOneMinusSrcAlpha = 10;

constexpr int kQueueAlphaTest = 2450;
constexpr int kQueueTransparent = 3000;

struct RenderMode {
  int srcBlend;
  int dstBlend;
  int zWrite;
  bool alphaTest;
  bool alphaBlend;
  bool alphaPremultiply;
  int renderQueue;
};

// Writes every setting on each call, so nothing of the previous mode survives: going from Fade to
// Opaque has to clear _ALPHABLEND_ON as well as restore depth writes.
void Apply(host::Material& material, const RenderMode& mode) {
  material.SetInt("_SrcBlend", mode.srcBlend);
  material.SetInt("_DstBlend", mode.dstBlend);
  material.SetInt("_ZWrite", mode.zWrite);
  material.keywords.Set("_ALPHATEST_ON", mode.alphaTest);
  material.keywords.Set("_ALPHABLEND_ON", mode.alphaBlend);
  material.keywords.Set("_ALPHAPREMULTIPLY_ON", mode.alphaPremultiply);
  material.renderQueue = mode.renderQueue;
}

}  // namespace

void ShaderUtils::ChangeRenderMode(host::Material& standardShaderMaterial, BlendMode blendMode) {
  switch (blendMode) {
    case BlendMode::Opaque:
      Apply(standardShaderMaterial, {kBlendOne, kBlendZero, 1, false, false, false,
                                     host::Material::kShaderQueue});
      break;
    case BlendMode::Cutout:
      Apply(standardShaderMaterial,
            {kBlendOne, kBlendZero, 1, true, false, false, kQueueAlphaTest});
      break;
    case BlendMode::Fade:
      // Plain alpha blending: at alpha 0.25 the result is 0.25 of the surface plus 0.75 of what
      // lies behind.
      Apply(standardShaderMaterial, {kBlendSrcAlpha, kBlendOneMinusSrcAlpha, 0, false, true,
                                     false, kQueueTransparent});
      break;
    case BlendMode::Transparent:
      // The source factor is one because the premultiply keyword has the shader scale the colour
      // by alpha itself; only the background is scaled here.
      Apply(standardShaderMaterial, {kBlendOne, kBlendOneMinusSrcAlpha, 0, false, false, true,
                                     kQueueTransparent});
      break;
  }
}

}  // namespace shardkeep
