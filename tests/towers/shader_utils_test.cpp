/*
 * Switches a material from one blend mode to another through ShaderUtils::ChangeRenderMode and
 * checks the whole state this leaves: blend factors, depth write, keywords and render queue. One
 * table of expected values supplies both the starting and the ending mode, so a mode followed by
 * itself is covered too.
 */
#include "towers/shader_utils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/render.h"

namespace shardkeep {
namespace {

using Mode = ShaderUtils::BlendMode;

TEST(ShaderUtils, EachModeSetsBlendDepthKeywordsAndQueue) {
  struct Case {
    Mode mode;
    int src, dst, zWrite;
    std::set<std::string, std::less<>> keywords;
    int queue;
  };
  const Case cases[] = {
      {Mode::Opaque, 1, 0, 1, {}, host::Material::kShaderQueue},
      {Mode::Cutout, 1, 0, 1, {"_ALPHATEST_ON"}, 2450},
      {Mode::Fade, 5, 10, 0, {"_ALPHABLEND_ON"}, 3000},
      {Mode::Transparent, 1, 10, 0, {"_ALPHAPREMULTIPLY_ON"}, 3000},
  };
  // From every mode to every other, so a keyword left on by the previous mode shows.
  for (const Case& from : cases) {
    for (const Case& to : cases) {
      SCOPED_TRACE(std::to_string(static_cast<int>(from.mode)) + " -> " +
                   std::to_string(static_cast<int>(to.mode)));
      host::Material material;
      material.keywords.Enable("_EMISSION");  // not ours: left alone
      ShaderUtils::ChangeRenderMode(material, from.mode);
      ShaderUtils::ChangeRenderMode(material, to.mode);
      // The fallback of -1 matches no expected value, so a property that was not set fails here
      // instead of passing as 0.
      EXPECT_EQ(material.GetInt("_SrcBlend", -1), to.src);
      EXPECT_EQ(material.GetInt("_DstBlend", -1), to.dst);
      EXPECT_EQ(material.GetInt("_ZWrite", -1), to.zWrite);
      auto expected = to.keywords;
      expected.insert("_EMISSION");
      EXPECT_EQ(material.keywords.All(), expected);
      EXPECT_EQ(material.renderQueue, to.queue);
    }
  }
}

TEST(ShaderUtils, AModeOutsideTheFourChangesNothing) {
  host::Material material;
  // Starting from Fade rather than a fresh material also shows that an unknown mode does not reset
  // what is already set.
  ShaderUtils::ChangeRenderMode(material, Mode::Fade);
  const host::Material before = material;
  ShaderUtils::ChangeRenderMode(material, static_cast<Mode>(4));
  ShaderUtils::ChangeRenderMode(material, static_cast<Mode>(-1));
  EXPECT_EQ(material, before);
}

}  // namespace
}  // namespace shardkeep
