#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

// What the command line asked for. Unset optionals mean "the default".
struct Options {
  bool headless = false;
  std::optional<std::uint64_t> frames;  // unset: run until stopped
  std::optional<std::uint64_t> seed;
  std::optional<std::string> dataDir;  // unset: the user's data directory
  bool autoplay = false;
  std::uint64_t levels = 1;  // levels the bot plays before the run ends
  std::optional<std::string> script;  // timed input to play back
  std::optional<std::string> trace;   // where game events go, one JSON object a line
  std::optional<std::uint64_t> level;  // stored level to start from
  std::optional<std::string> screenshot;  // PNG of the last frame, in a window
  bool debug = false;  // the time-scale keys and the on-screen log
  std::optional<std::string> assets;  // unset: found as host/asset_root.h says
  bool version = false;
  bool help = false;

  friend bool operator==(const Options&, const Options&) = default;
};

// Either options or what is wrong with the command line, in words meant for the player.
struct ParseResult {
  Options options;
  std::string error;

  bool Ok() const { return error.empty(); }
};

// `args` excludes the program name. Never prints and never exits, so tests can call it.
// `--help` and `--version` win over mistakes elsewhere on the line: someone asking for them
// gets them.
ParseResult ParseOptions(std::span<const std::string_view> args);
ParseResult ParseOptions(int argc, const char* const* argv);

// The usage text, one flag a line, then where the assets and the font are looked for; ends with
// a newline.
std::string Usage();

}  // namespace app
