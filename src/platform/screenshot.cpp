/*
 * Copies the frame waiting in the GL back buffer into an RGB picture and can pass it on to be
 * written as a PNG. Saving is a short chain: when the read fails, its message stays in `error` and
 * no write is attempted.
 */
#include "platform/screenshot.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace platform {

std::optional<Picture> ReadBackBuffer(host::Vec2 drawableSize, std::string& error) {
  const int width = static_cast<int>(drawableSize.x);
  const int height = static_cast<int>(drawableSize.y);
  if (width <= 0 || height <= 0) {
    error = "the window has no pixels to read";
    return std::nullopt;
  }
  // Errors from earlier GL calls stay queued until fetched, so drain them first; otherwise the
  // check after the read would blame this function for them.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint readFramebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // RGBA and then dropped to RGB: the back buffer's alpha is whatever the drawing left there.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  if (const GLenum status = glGetError(); status != GL_NO_ERROR) {
    error = "reading the window's pixels failed (GL error " + std::to_string(status) + ")";
    return std::nullopt;
  }

  Picture picture{width, height, std::vector<std::uint8_t>(rgba.size() / 4 * 3)};
  for (int y = 0; y < height; ++y) {
    // GL's row 0 is the bottom one: with a height of 3, y = 0 copies from row 2 and y = 2 from row
    // 0.
    const std::uint8_t* from = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
    std::uint8_t* to = &picture.rgb[static_cast<std::size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) std::memcpy(to + x * 3, from + x * 4, 3);
  }
  return picture;
}

bool SaveScreenshot(const std::string& path, host::Vec2 drawableSize, std::string& error) {
  const std::optional<Picture> picture = ReadBackBuffer(drawableSize, error);
  return picture && WritePng(path, *picture, error);
}

}  // namespace platform
