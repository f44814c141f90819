#pragma once

#include <vector>

#include "host/math.h"

namespace platform::gl {

struct RibbonVertex {
  host::Vec3 position;
  host::Vec4 color;
};

// Turns polylines into flat bands `width` wide that face the camera.
void AppendRibbon(const std::vector<host::Vec3>& points, float width, const host::Color& color,
                  const host::Vec3& cameraPosition, std::vector<RibbonVertex>& out);

// Every ribbon of a frame in one buffer, drawn with one call through the scene shader (the
// per-instance model slots held at identity).
class RibbonBuffer {
 public:
  RibbonBuffer();
  ~RibbonBuffer();
  RibbonBuffer(const RibbonBuffer&) = delete;
  RibbonBuffer& operator=(const RibbonBuffer&) = delete;

  // Uploads and draws; does nothing (and counts no call) for an empty list.
  bool Draw(const std::vector<RibbonVertex>& vertices);

 private:
  unsigned vertexArray_ = 0;
  unsigned buffer_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace platform::gl
