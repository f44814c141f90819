#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using Rgb = std::array<std::uint8_t, 3>;

// An opaque picture, rows from the top, three bytes a pixel: what a screenshot holds.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// False with `error` set (naming the file) when the picture is malformed or cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// Any PNG, converted to three channels; nullopt with `error` naming the file and the reason.
std::optional<Picture> ReadPng(const std::string& path, std::string& error);

}  // namespace platform
