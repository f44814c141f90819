#pragma once

#include <array>
#include <vector>

#include "host/math.h"
#include "platform/gl/primitive_meshes.h"

namespace platform::gl {

// One drawn copy of a mesh: where it is and its colour, as the shaders read it per instance.
struct Instance {
  host::Mat4 model{1.0f};
  host::Vec4 color{1, 1, 1, 1};
};

// Vertex attribute slots shared by every scene shader.
inline constexpr unsigned kPositionSlot = 0;
inline constexpr unsigned kModelSlot = 1;  // four columns: 1..4
inline constexpr unsigned kColorSlot = 5;

// This frame's instances of every batch in one buffer, uploaded once and drawn from by range.
class InstanceBuffer {
 public:
  InstanceBuffer();
  ~InstanceBuffer();
  InstanceBuffer(const InstanceBuffer&) = delete;
  InstanceBuffer& operator=(const InstanceBuffer&) = delete;

  void Upload(const std::vector<Instance>& instances);
  // Points the per-instance slots of the bound vertex array at `first`.
  void Attach(int first) const;

 private:
  unsigned buffer_ = 0;
  std::size_t capacity_ = 0;
};

// The primitive shapes on the GPU, each with its vertex array.
class MeshLibrary {
 public:
  MeshLibrary();
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  // One glDrawElementsInstanced of `count` instances from `first`.
  void Draw(MeshKind kind, const InstanceBuffer& instances, int first, int count) const;

 private:
  struct Gpu {
    unsigned vertexArray = 0, vertices = 0, indices = 0;
    int indexCount = 0;
  };
  std::array<Gpu, static_cast<std::size_t>(MeshKind::Count)> meshes_{};
};

}  // namespace platform::gl
