// Says whether a PNG is a real picture of the game: the expected size, many colours, no one
// colour over most of it, and each named colour present in its region.
//
//   check_screenshot FILE WIDTHxHEIGHT [--max-share F] [left,top,right,bottom:RRGGBB[:share] ...]
//
// --max-share: the largest share of the picture one colour may cover (default 0.9; a screen
// that is mostly a plain background needs more).
// Regions are fractions of the picture from its top-left corner. Exit 0 when it passes, 1 when
// it does not (each problem on its own line), 2 for a wrong command line.

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/png_check.h"
#include "platform/png_image.h"

namespace {

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == text.npos) return false;
  auto whole = [](std::string_view part, int& value) {
    auto [end, status] = std::from_chars(part.data(), part.data() + part.size(), value);
    return !part.empty() && status == std::errc() && end == part.data() + part.size() && value > 0;
  };
  return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

int Usage(const std::string& problem) {
  std::cerr << "check_screenshot: " << problem << "\n"
            << "usage: check_screenshot FILE WIDTHxHEIGHT [--max-share F] "
               "[left,top,right,bottom:RRGGBB[:share] ...]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage("needs a file and a size");
  platform::PictureExpectations expectations;
  if (!ParseSize(argv[2], expectations.width, expectations.height))
    return Usage("'" + std::string(argv[2]) + "' is not a size such as 540x1170");
  for (int i = 3; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--max-share") {
      float share = 0;
      const std::string_view value = i + 1 < argc ? argv[++i] : "";
      auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), share);
      if (value.empty() || status != std::errc() || end != value.data() + value.size() ||
          share <= 0 || share > 1)
        return Usage("--max-share wants a fraction above 0 and up to 1");
      expectations.maxSingleShare = share;
      continue;
    }
    std::string error;
    const auto region = platform::ColourInRegion::Parse(argv[i], error);
    if (!region) return Usage(error);
    expectations.regions.push_back(*region);
  }

  std::string error;
  const auto picture = platform::ReadPng(argv[1], error);
  if (!picture) {
    std::cerr << "check_screenshot: " << error << "\n";
    return 1;
  }
  const auto problems = platform::CheckPicture(*picture, expectations);
  for (const std::string& problem : problems) std::cerr << argv[1] << ": " << problem << "\n";
  if (problems.empty()) std::cout << argv[1] << ": a real picture\n";
  return problems.empty() ? 0 : 1;
}
