/*
 * Owns a square depth texture and the framebuffer that renders into it. The constructor builds
 * both and records whether the framebuffer is complete; afterwards BeginPass, the depth draws and
 * EndPass fill the texture, and BindTexture offers it to the scene's shader.
 */
#include "platform/gl/shadow_map.h"

#include <epoxy/gl.h>

namespace platform::gl {

ShadowMap::ShadowMap(int resolution) : resolution_(resolution) {
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering on a comparison sampler blends four depth tests: soft edges for free.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps filter taps at the border from wrapping round to the opposite side of the map.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling returns the outcome of a test, not a depth: 1 where the reference is at or nearer
  // than the stored depth, meaning lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);

  GLint previous = 0;
  // The caller's draw framebuffer is put back below, so creating a map does not redirect its
  // drawing.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  // There is no colour attachment, and GL 3.3 would call the framebuffer incomplete if a colour
  // buffer were still selected.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

ShadowMap::~ShadowMap() {
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteTextures(1, &texture_);
}

void ShadowMap::BeginPass() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, resolution_, resolution_);
  // The clear obeys the depth mask, so depth writes must be on by now.
  glClear(GL_DEPTH_BUFFER_BIT);
  // Slope-scaled offset keeps lit faces from shadowing themselves.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(2.0f, 4.0f);
}

void ShadowMap::EndPass() const { glDisable(GL_POLYGON_OFFSET_FILL); }

void ShadowMap::BindTexture(int unit) const {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture_);
}

}  // namespace platform::gl
