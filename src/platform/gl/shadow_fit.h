#pragma once

#include <array>
#include <span>

#include "host/math.h"

namespace host {
class Camera;
}

namespace platform::gl {

// Where the rays through the corners of the camera's view meet the ground (y = 0) and the
// height the tallest things on it reach, or a point far along a ray that passes above: the
// corners of what can receive a shadow on the screen.
std::array<host::Vec3, 8> VisibleGround(const host::Camera& camera, host::Vec2 screenSize);

// World to the sun's clip space for an orthographic box around `receivers`, looking along
// `sunDirection` (the way the light travels), deep enough up the sun's ray to take in what
// shades them. The box's size moves in steps and its centre snaps to whole shadow texels, so
// shadow edges stay put while the camera glides.
struct SunView {
  host::Mat4 viewProjection{1.0f};
  float extent = 0;  // world units across
};
SunView FitSunView(std::span<const host::Vec3> receivers, const host::Vec3& sunDirection,
                   int resolution);

// Shadow texels across for a scene drawn at `sceneSize` pixels: a little under one texel per
// pixel of the screen's long side, within what stays cheap and sharp.
int ShadowResolutionFor(host::Vec2 sceneSize);

}  // namespace platform::gl
