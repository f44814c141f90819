/*
 * Holds the GLSL text for two passes that share the sun's matrix. The depth pass draws instances
 * as the sun sees them. The scene pass projects each vertex for both eye and sun, so that the
 * fragment stage can look up its own depth in the resulting map.
 */
#include "platform/gl/scene_shaders.h"

namespace platform::gl {

// The model matrix arrives as four column vectors in locations 1 to 4, with the colour in 5. The
// vertex buffer setup must match these numbers.
const char* const kSceneVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
layout(location = 5) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uSunViewProjection;
out vec3 vWorld;
out vec4 vColor;
out vec4 vSun;
void main() {
  vec4 world = mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vColor = aColor;
  vSun = uSunViewProjection * world;
  gl_Position = uViewProjection * world;
}
)";

// Points outside the sun's box count as lit. Brightness runs from 0.5 facing away or shadowed to
// 1.1 facing the sun; a dot product of 0.5 unshadowed gives 0.8. Premultiplying follows lighting
// so that alpha scales the final colour.
const char* const kSceneFragmentShader = R"(#version 330 core
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec4 vColor;
in vec4 vSun;
uniform vec3 uSunDirection;
uniform vec3 uEye;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform int uLit;
uniform int uShadows;
uniform int uPremultiply;
out vec4 fragColor;

float Sunlight() {
  vec3 p = vSun.xyz / vSun.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z));
  lit += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z));
  return lit * 0.25;
}

void main() {
  // Each triangle is flat, so its plane gives the normal whatever the winding or scale.
  vec3 normal = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
  if (dot(normal, uEye - vWorld) < 0.0) normal = -normal;
  vec4 color = vColor;
  if (uLit == 1) {
    float sun = max(dot(normal, -uSunDirection), 0.0);
    if (uShadows == 1 && sun > 0.0) sun *= Sunlight();
    color.rgb *= 0.5 + 0.6 * sun;
  }
  if (uPremultiply == 1) color.rgb *= color.a;
  fragColor = color;
}
)";

// Locations 0 to 4 match the scene vertex shader's, so one vertex layout can feed both.
const char* const kDepthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aModel0;
layout(location = 2) in vec4 aModel1;
layout(location = 3) in vec4 aModel2;
layout(location = 4) in vec4 aModel3;
uniform mat4 uSunViewProjection;
void main() {
  gl_Position = uSunViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) *
                vec4(aPosition, 1.0);
}
)";

// Depth is written without any fragment output, so the body stays empty.
const char* const kDepthFragmentShader = R"(#version 330 core
precision highp float;
void main() {}
)";

}  // namespace platform::gl
