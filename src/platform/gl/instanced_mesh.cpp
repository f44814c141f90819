/*
 * Holds the instances and the primitive meshes on the GPU and draws ranges of instances.
 * MeshLibrary builds a vertex array for each shape up front, with the per-instance slots enabled
 * but not yet pointed at any instances. Draw binds that array and has InstanceBuffer::Attach point
 * the slots at the first instance wanted. A frame's Upload must come before its draws, and a GL
 * context must be current from construction to destruction.
 */
#include "platform/gl/instanced_mesh.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>

namespace platform::gl {

InstanceBuffer::InstanceBuffer() { glGenBuffers(1, &buffer_); }

InstanceBuffer::~InstanceBuffer() { glDeleteBuffers(1, &buffer_); }

void InstanceBuffer::Upload(const std::vector<Instance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const std::size_t bytes = instances.size() * sizeof(Instance);
  // Orphan the old storage so the driver need not wait for last frame's draws.
  if (bytes > capacity_) capacity_ = bytes + bytes / 2 + sizeof(Instance) * 64;
  // The whole capacity is requested each time, even when fewer bytes are used. Growth leaves room
  // to spare: 100 instances that do not fit raise it to 100 + 50 + 64 = 214, so small increases
  // later keep the same size.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
}

void InstanceBuffer::Attach(int first) const {
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  // The start of the range goes into the attribute pointers as a byte offset into the bound
  // buffer, so the draw call itself needs no base instance.
  const std::uintptr_t base = static_cast<std::uintptr_t>(first) * sizeof(Instance);
  // A matrix attribute takes four consecutive slots, one for each column.
  for (unsigned column = 0; column < 4; ++column) {
    glVertexAttribPointer(kModelSlot + column, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + column * sizeof(host::Vec4)));
  }
  glVertexAttribPointer(kColorSlot, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(Instance, color)));
}

MeshLibrary::MeshLibrary() {
  for (int k = 0; k < static_cast<int>(MeshKind::Count); ++k) {
    const MeshData data = BuildMesh(static_cast<MeshKind>(k));
    Gpu& gpu = meshes_[static_cast<std::size_t>(k)];
    gpu.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertices);
    glGenBuffers(1, &gpu.indices);
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.positions.size() * sizeof(host::Vec3)),
                 data.positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionSlot);
    glVertexAttribPointer(kPositionSlot, 3, GL_FLOAT, GL_FALSE, sizeof(host::Vec3), nullptr);
    // The vertex array remembers its index buffer, so this binding must happen while the array is
    // bound; Draw then need not repeat it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    for (unsigned slot = kModelSlot; slot <= kColorSlot; ++slot) {
      glEnableVertexAttribArray(slot);
      // A divisor of 1 moves the slot on once per instance instead of once per vertex.
      glVertexAttribDivisor(slot, 1);
    }
  }
  glBindVertexArray(0);
}

MeshLibrary::~MeshLibrary() {
  for (Gpu& gpu : meshes_) {
    glDeleteVertexArrays(1, &gpu.vertexArray);
    glDeleteBuffers(1, &gpu.vertices);
    glDeleteBuffers(1, &gpu.indices);
  }
}

void MeshLibrary::Draw(MeshKind kind, const InstanceBuffer& instances, int first,
                       int count) const {
  const Gpu& gpu = meshes_[static_cast<std::size_t>(kind)];
  glBindVertexArray(gpu.vertexArray);
  // Attach writes into whichever vertex array is bound, so the bind above has to come first.
  instances.Attach(first);
  glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
}

}  // namespace platform::gl
