/*
 * Holds a framebuffer for drawing the scene at a chosen resolution and stretches the result over
 * another framebuffer. Begin creates the GL objects on first use, resizes them when asked for
 * another size and leaves the target bound; drawing follows, then Present. The size kept by Begin
 * is the source rectangle Present reads, so the two must be called in that order.
 */
#include "platform/scaled_scene_target.h"

#include <epoxy/gl.h>

namespace platform {

struct ScaledSceneTarget::State {
  GLuint framebuffer = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
};

ScaledSceneTarget::ScaledSceneTarget() : state_(std::make_unique<State>()) {}

ScaledSceneTarget::~ScaledSceneTarget() {
  if (state_->framebuffer) glDeleteFramebuffers(1, &state_->framebuffer);
  if (state_->colour) glDeleteRenderbuffers(1, &state_->colour);
  if (state_->depth) glDeleteRenderbuffers(1, &state_->depth);
}

void ScaledSceneTarget::Begin(host::Vec2 size) {
  State& s = *state_;
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
  if (!s.framebuffer) {
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.colour);
    glGenRenderbuffers(1, &s.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  if (width != s.width || height != s.height) {
    glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    // Depth only, with no stencil bits, so drawing into this target cannot rely on a stencil test.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    s.width = width;
    s.height = height;
  }
  glViewport(0, 0, width, height);
}

// Drawn at 960 x 540 and presented at 1920 x 1080, each scene pixel spreads over about 2 x 2
// window pixels, smoothed by linear filtering. Only colour is copied: the destination keeps its
// own depth, and GL would refuse a linear blit of depth anyway.
void ScaledSceneTarget::Present(unsigned framebuffer, host::Vec2 drawableSize) {
  const State& s = *state_;
  const int width = static_cast<int>(drawableSize.x), height = static_cast<int>(drawableSize.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  // The blit needed separate read and draw bindings; this points both at the destination, with a
  // viewport to match, for whatever is drawn on top.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
}

}  // namespace platform
