#include "platform/gl/shadow_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "host/render.h"

namespace platform::gl {

namespace {

constexpr float kTallest = 4;      // a tower's top; anything higher shades little of the screen
constexpr float kFarthest = 60;    // along a ray that meets no ground: past it fog would do
// Far enough up the sun's ray that towers and the hero's jumps stay inside the box.
constexpr float kSunDistance = 80;
constexpr float kExtentStep = 4;   // the box grows and shrinks by this, not by every frame's bit
constexpr float kBlurMargin = 1;   // soft edges sample a little past the receivers
constexpr int kFewestTexels = 512;
constexpr int kMostTexels = 2048;
constexpr int kTexelStep = 256;
// The box spans a little more ground than the screen's long side shows, and the four-tap
// filter softens each texel: somewhat fewer texels than pixels look the same and cost less.
constexpr float kTexelsPerPixel = 0.85f;

// Where `ray` meets the horizontal plane at `height`, or the farthest point along it.
host::Vec3 MeetPlane(const host::Ray& ray, float height) {
  if (std::abs(ray.direction.y) > 1e-4f) {
    const float distance = (height - ray.origin.y) / ray.direction.y;
    if (distance > 0) return ray.At(std::min(distance, kFarthest));
  }
  return ray.At(kFarthest);
}

}  // namespace

std::array<host::Vec3, 8> VisibleGround(const host::Camera& camera, host::Vec2 screenSize) {
  const host::Vec2 corners[] = {
      {0, 0}, {screenSize.x, 0}, {0, screenSize.y}, {screenSize.x, screenSize.y}};
  std::array<host::Vec3, 8> points;
  for (int i = 0; i < 4; ++i) {
    const host::Ray ray = camera.RayFromScreen(corners[i], screenSize);
    points[i] = MeetPlane(ray, 0);
    points[i + 4] = MeetPlane(ray, kTallest);
  }
  return points;
}

SunView FitSunView(std::span<const host::Vec3> receivers, const host::Vec3& sunDirection,
                   int resolution) {
  const host::Vec3 direction = glm::normalize(sunDirection);
  const host::Vec3 up = std::abs(direction.y) > 0.99f ? host::Vec3(0, 0, 1) : host::Vec3(0, 1, 0);
  // A view anchored at the world origin, so texel rows sit at fixed places in the world.
  const host::Mat4 view = glm::lookAt(host::Vec3(0), direction, up);
  host::Vec3 low(0), high(0);
  for (std::size_t i = 0; i < receivers.size(); ++i) {
    const host::Vec3 p(view * host::Vec4(receivers[i], 1));
    low = i == 0 ? p : glm::min(low, p);
    high = i == 0 ? p : glm::max(high, p);
  }
  const float wanted = std::max(high.x - low.x, high.y - low.y) + 2 * kBlurMargin;
  const float extent = std::max(kExtentStep, std::ceil(wanted / kExtentStep) * kExtentStep);
  const float texel = extent / static_cast<float>(std::max(resolution, 1));
  const float x = std::floor((low.x + high.x) / 2 / texel) * texel;
  const float y = std::floor((low.y + high.y) / 2 / texel) * texel;
  const float half = extent / 2;
  // The view looks down its -z: depth is -z, nearest the sun at -high.z.
  const float nearest = -high.z, farthest = -low.z;
  return {glm::ortho(x - half, x + half, y - half, y + half, nearest - kSunDistance,
                     farthest + kBlurMargin) *
              view,
          extent};
}

int ShadowResolutionFor(host::Vec2 sceneSize) {
  const float longSide = std::max(sceneSize.x, sceneSize.y) * kTexelsPerPixel;
  const int stepped = static_cast<int>(std::ceil(longSide / kTexelStep)) * kTexelStep;
  return std::clamp(stepped, kFewestTexels, kMostTexels);
}

}  // namespace platform::gl
