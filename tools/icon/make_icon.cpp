// Cuts a square out of a screenshot and shrinks it to each icon size asked for.
//
//   make_icon SHOT.png LEFT,TOP,SIDE SIZE:OUT.png...
//
// Exit 0 when every icon was written, 1 when the picture cannot be read or an icon cannot be
// made or written, 2 for a wrong command line.

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture_crop.h"
#include "platform/png_image.h"

namespace {

int Usage(const std::string& problem) {
  std::cerr << "make_icon: " << problem << "\n"
            << "usage: make_icon SHOT.png LEFT,TOP,SIDE SIZE:OUT.png...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage("needs a screenshot, a square and at least one SIZE:OUT.png");
  std::string error;
  const auto square = icon::ParseSquare(argv[2], error);
  if (!square) return Usage(error);
  std::vector<std::pair<int, std::string>> icons;
  for (int i = 3; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const std::size_t colon = arg.find(':');
    int size = 0;
    const auto [end, status] = std::from_chars(arg.data(), arg.data() + colon, size);
    if (colon == arg.npos || colon == 0 || colon + 1 == arg.size() || status != std::errc() ||
        end != arg.data() + colon || size <= 0)
      return Usage("'" + std::string(arg) + "' is not SIZE:OUT.png, such as 128:icon.png");
    icons.emplace_back(size, std::string(arg.substr(colon + 1)));
  }

  const auto shot = platform::ReadPng(argv[1], error);
  if (!shot) {
    std::cerr << "make_icon: " << error << "\n";
    return 1;
  }
  for (const auto& [size, file] : icons) {
    const auto picture = icon::CropAndShrink(*shot, *square, size, error);
    if (!picture || !platform::WritePng(file, *picture, error)) {
      std::cerr << "make_icon: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
