#pragma once

namespace platform::gl {

// The scene's shaders: flat-coloured instances lit by the sun with a shadow map, and the depth
// pass that fills the shadow map. Written for GLSL 3.30 core and to stay within GLSL ES 3.00.
extern const char* const kSceneVertexShader;
extern const char* const kSceneFragmentShader;
extern const char* const kDepthVertexShader;
extern const char* const kDepthFragmentShader;

}  // namespace platform::gl
