#pragma once

#include "host/math.h"

namespace platform::gl {

// A depth texture the sun's view renders into, read back through a comparison sampler.
class ShadowMap {
 public:
  explicit ShadowMap(int resolution);
  ~ShadowMap();
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;

  // Binds the depth target, sets the viewport and clears it. The caller restores its own
  // framebuffer afterwards.
  void BeginPass() const;
  void EndPass() const;
  void BindTexture(int unit) const;
  int Resolution() const { return resolution_; }
  bool Complete() const { return complete_; }

 private:
  int resolution_;
  unsigned framebuffer_ = 0;
  unsigned texture_ = 0;
  bool complete_ = false;
};

}  // namespace platform::gl
