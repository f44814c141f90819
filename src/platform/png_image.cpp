/*
 * Saves and loads Pictures as PNG files through the stb codecs, which are compiled into this
 * translation unit. Both directions use tightly packed rows of three bytes a pixel, from the top
 * down, so a Picture's buffer goes to the codec unchanged. Failures come back as a message in
 * `error`, which success leaves untouched.
 */
#include "platform/png_image.h"

// Static copies of the codecs: another part of the program may compile its own.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  // Widened before multiplying so that the product is not computed in int. The size must match
  // exactly, since the encoder reads height rows of width * 3 bytes without knowing the buffer's
  // length.
  const std::size_t expected = static_cast<std::size_t>(picture.width) * picture.height * 3;
  if (picture.width <= 0 || picture.height <= 0 || picture.rgb.size() != expected) {
    error = "cannot write '" + path + "': the picture is " + std::to_string(picture.width) +
            " x " + std::to_string(picture.height) + " with " +
            std::to_string(picture.rgb.size()) + " bytes";
    return false;
  }
  if (!stbi_write_png(path.c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                      picture.width * 3)) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

std::optional<Picture> ReadPng(const std::string& path, std::string& error) {
  int width = 0, height = 0, channels = 0;
  // The final 3 makes stb convert whatever the file holds to RGB; `channels` receives the file's
  // own count, which is not needed.
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (!data) {
    error = "cannot read '" + path + "' as a PNG (" + stbi_failure_reason() + ")";
    return std::nullopt;
  }
  // The pixels are copied into the vector because the buffer belongs to stb and is released just
  // below.
  Picture picture{width, height, {data, data + static_cast<std::size_t>(width) * height * 3}};
  stbi_image_free(data);
  return picture;
}

}  // namespace platform
