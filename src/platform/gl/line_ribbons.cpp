/*
 * Turns polylines into camera-facing triangles and draws them with one call. AppendRibbon adds to
 * a vertex list that may already hold other lines, and RibbonBuffer::Draw uploads and draws such a
 * list. Colour is carried by each vertex in the slot the meshes use for their instance colour.
 */
#include "platform/gl/line_ribbons.h"

#include <epoxy/gl.h>

#include <cstddef>

#include "platform/gl/instanced_mesh.h"

namespace platform::gl {

void AppendRibbon(const std::vector<host::Vec3>& points, float width, const host::Color& color,
                  const host::Vec3& cameraPosition, std::vector<RibbonVertex>& out) {
  if (points.size() < 2 || width <= 0) return;
  const host::Vec4 tint(color.r, color.g, color.b, color.a);
  const float half = width / 2;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const host::Vec3 a = points[i], b = points[i + 1];
    const host::Vec3 along = b - a;
    // The cross product is at right angles to both the segment and the view from its midpoint to
    // the eye, so a band widened along it shows its flat side to the camera.
    host::Vec3 side = glm::cross(along, cameraPosition - (a + b) * 0.5f);
    const float length = glm::length(side);
    if (length < 1e-6f) continue;  // a repeated point, or a segment pointing at the eye
    // Brings the vector to half the width: for a width of 0.2 and a length of 4, the factor is 0.1
    // / 4 = 0.025, which leaves a length of 0.1.
    side *= half / length;
    const RibbonVertex a0{a - side, tint}, a1{a + side, tint}, b0{b - side, tint},
        b1{b + side, tint};
    // Two triangles per segment, without indices. Each segment has its own side vector, so
    // neighbouring bands need not share an edge where the line bends.
    out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
  }
}

RibbonBuffer::RibbonBuffer() {
  glGenVertexArrays(1, &vertexArray_);
  glGenBuffers(1, &buffer_);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glEnableVertexAttribArray(kPositionSlot);
  glVertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<const void*>(offsetof(RibbonVertex, position)));
  glEnableVertexAttribArray(kColorSlot);
  glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, sizeof(RibbonVertex),
                        reinterpret_cast<const void*>(offsetof(RibbonVertex, color)));
  glBindVertexArray(0);
}

RibbonBuffer::~RibbonBuffer() {
  glDeleteVertexArrays(1, &vertexArray_);
  glDeleteBuffers(1, &buffer_);
}

bool RibbonBuffer::Draw(const std::vector<RibbonVertex>& vertices) {
  if (vertices.empty()) return false;
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const std::size_t bytes = vertices.size() * sizeof(RibbonVertex);
  if (bytes > capacity_) capacity_ = bytes * 2;
  // Fresh storage for each draw, so the driver need not wait for an earlier draw still reading the
  // old one. Capacity only grows, to twice the bytes that did not fit.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
  // The model slots are off in this vertex array, so they read these constants: identity.
  for (unsigned column = 0; column < 4; ++column) {
    host::Vec4 value(0);
    value[static_cast<int>(column)] = 1;
    // Values of switched-off slots belong to the context, not to the vertex array, so they are set
    // before each draw rather than once in the constructor.
    glVertexAttrib4f(kModelSlot + column, value.x, value.y, value.z, value.w);
  }
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  return true;
}

}  // namespace platform::gl
