/*
 * Lets a frame be drawn off screen at the size of the game's layout and then scaled onto the
 * window. ScreenSizeFor works out that size from the window's shape, Begin binds a framebuffer of
 * the size it is given, and Present copies the colour to the window. Begin must come before
 * Present in a frame, with the same GL context current for both and for the destructor.
 */
#include "platform/reference_canvas.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr host::Vec2 kReferenceScreen{1248, 2688};

}  // namespace

// The larger of the two ratios wins, so neither side falls below the reference. For 1920 x 1080
// they are 0.65 and about 2.489, giving 4779 x 2688. An empty drawable gets the reference itself,
// which also avoids dividing by zero.
host::Vec2 ScreenSizeFor(host::Vec2 drawableSize) {
  if (drawableSize.x <= 0 || drawableSize.y <= 0) return kReferenceScreen;
  // Large enough that the reference screen fits inside it, in the window's shape.
  const float scale =
      std::max(kReferenceScreen.x / drawableSize.x, kReferenceScreen.y / drawableSize.y);
  return {std::round(drawableSize.x * scale), std::round(drawableSize.y * scale)};
}

struct ReferenceCanvas::State {
  GLuint framebuffer = 0, colour = 0, depth = 0;
  int width = 0, height = 0;
};

ReferenceCanvas::ReferenceCanvas() : state_(std::make_unique<State>()) {}

// The names stay 0 until the first Begin, so a canvas that was never used makes no GL calls here.
ReferenceCanvas::~ReferenceCanvas() {
  if (state_->framebuffer) glDeleteFramebuffers(1, &state_->framebuffer);
  if (state_->colour) glDeleteRenderbuffers(1, &state_->colour);
  if (state_->depth) glDeleteRenderbuffers(1, &state_->depth);
}

void ReferenceCanvas::Begin(host::Vec2 screenSize) {
  State& s = *state_;
  const int width = static_cast<int>(screenSize.x), height = static_cast<int>(screenSize.y);
  if (!s.framebuffer) {
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.colour);
    glGenRenderbuffers(1, &s.depth);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  // Storage is allocated again only when the size changes. The size starts at 0 x 0, so the first
  // real size always allocates and attaches both buffers.
  if (width != s.width || height != s.height) {
    glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              s.depth);
    s.width = width;
    s.height = height;
  }
  glViewport(0, 0, width, height);
}

void ReferenceCanvas::Present(host::Vec2 drawableSize) {
  const State& s = *state_;
  const int width = static_cast<int>(drawableSize.x), height = static_cast<int>(drawableSize.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // The scissor test also clips blits, so a rectangle left over from drawing would cut the copy
  // short.
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace platform
