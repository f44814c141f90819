/*
 * Turns the command line into an Options value, driven by one table of flags. ParseOptions looks
 * each argument up in the table and lets the row's store function check the value and write its
 * field; Usage prints the same rows, so parsing and help agree on names and values. Mistakes are
 * collected as text in the result, and only the first is kept.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace app {
namespace {

// Decimal digits only: no sign, no spaces, nothing after, nothing past 64 bits.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars accepts no sign, so "-1" fails here. "60x" parses as 60 but
  // stops before the end, and 18446744073709551616 is reported as out of range; both are refused
  // below.
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// One row per flag; adding a flag is adding a row (and its field in Options).
struct Flag {
  std::string_view name;       // "--frames"
  std::string_view shortName;  // "-h", or empty
  std::string_view valueName;  // "N" in the usage; empty for a switch
  std::string_view wants;      // what a good value is, for error messages
  std::string_view help;
  // A store may write its field even when it returns false, so the options count only if the
  // result has no error. The rows use lambdas without captures, which convert to this plain
  // pointer.
  bool (*store)(Options&, std::string_view value);  // false: the value is malformed
};

// Usage prints the rows in this order. An empty valueName makes a row a switch, whose store is
// called with an empty value and whose return is ignored.
constexpr Flag kFlags[] = {
    {"--headless", "", "", "", "run without a window, at fixed 60 Hz frames as fast as it goes",
     [](Options& o, std::string_view) {
       o.headless = true;
       return true;
     }},
    {"--frames", "", "N", "a positive whole number",
     "stop after N frames (default: run until stopped)",
     [](Options& o, std::string_view v) {
       o.frames = ParseUnsigned(v);
       // Malformed text leaves frames unset and reads as 0 here, so one test refuses both "abc"
       // and "0".
       return o.frames.value_or(0) > 0;
     }},
    {"--seed", "", "N", "a whole number from 0 to 18446744073709551615",
     "seed the random numbers, so a run can be repeated",
     [](Options& o, std::string_view v) { return (o.seed = ParseUnsigned(v)).has_value(); }},
    {"--data-dir", "", "DIR", "a directory",
     "keep preferences in DIR (default: the user's data directory)",
     [](Options& o, std::string_view v) {
       o.dataDir = std::string(v);
       // Refuses the empty value that `--data-dir=` or a quoted empty argument would give.
       return !v.empty();
     }},
    {"--autoplay", "", "", "", "let a bot play, through the same input a person gives",
     [](Options& o, std::string_view) {
       o.autoplay = true;
       return true;
     }},
    {"--levels", "", "N", "a positive whole number",
     "with --autoplay: levels to play before the run ends (default 1)",
     [](Options& o, std::string_view v) {
       const auto levels = ParseUnsigned(v);
       // levels is a plain number with no unset state, so malformed text is stored as 0 and then
       // refused.
       o.levels = levels.value_or(0);
       return o.levels > 0;
     }},
    {"--script", "", "FILE", "a file name", "play back the timed input in FILE (JSON)",
     [](Options& o, std::string_view v) {
       o.script = std::string(v);
       return !v.empty();
     }},
    {"--trace", "", "FILE", "a file name", "write each game event to FILE, one JSON object a line",
     [](Options& o, std::string_view v) {
       o.trace = std::string(v);
       return !v.empty();
     }},
    {"--level", "", "N", "a positive whole number",
     "store level N as reached before play starts (levels past the last map play the last map)",
     [](Options& o, std::string_view v) {
       o.level = ParseUnsigned(v);
       // The first test also protects the dereference, since an unset level stops there. 1000000
       // is accepted and 1000001 refused.
       return o.level.value_or(0) > 0 && *o.level <= 1000000;
     }},
    {"--screenshot", "", "FILE", "a file name",
     "with --frames N: save frame N as a PNG in FILE and exit (needs a display)",
     [](Options& o, std::string_view v) {
       o.screenshot = std::string(v);
       return !v.empty();
     }},
    {"--debug", "", "", "",
     "add the speed keys (A slower, S faster, D normal) and the on-screen log",
     [](Options& o, std::string_view) {
       o.debug = true;
       return true;
     }},
    {"--assets", "", "DIR", "a directory", "read the game's data from DIR (see below)",
     [](Options& o, std::string_view v) {
       o.assets = std::string(v);
       return !v.empty();
     }},
    {"--version", "", "", "", "print the program's name and version and exit",
     [](Options& o, std::string_view) {
       o.version = true;
       return true;
     }},
    {"--help", "-h", "", "", "print this help and exit",
     [](Options& o, std::string_view) {
       o.help = true;
       return true;
     }},
};

const Flag* FindFlag(std::string_view name) {
  for (const Flag& flag : kFlags) {
    // Names must match whole; there are no abbreviations. Without the check for an empty
    // shortName, an empty argument would equal the blank short name of the first row and switch on
    // --headless.
    if (name == flag.name || (!flag.shortName.empty() && name == flag.shortName)) return &flag;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

// Reads the arguments left to right and keeps going after a mistake. A flag given twice keeps its
// last value: `--frames 5 --frames 9` stores 9.
ParseResult ParseOptions(std::span<const std::string_view> args) {
  ParseResult result;
  // The first mistake is the one reported; the rest of the line is still read for --help.
  auto fail = [&result](std::string message) {
    if (result.error.empty()) result.error = std::move(message);
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> attached;  // --frames=600
    // Splits at the first '=' only, so `--trace=a=b` gives the value "a=b". Arguments without the
    // double dash stay whole, which makes `-h=1` an unknown option.
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      attached = arg.substr(equals + 1);
    }

    const Flag* flag = FindFlag(name);
    if (flag == nullptr) {
      // A lone "-" counts as a stray argument, not as an option.
      const bool looksLikeFlag = name.size() > 1 && name.starts_with('-');
      fail(looksLikeFlag ? "unknown option " + Quoted(name)
                         : "unexpected argument " + Quoted(arg));
      continue;
    }
    const std::string flagName(flag->name);

    if (flag->valueName.empty()) {
      if (attached) {
        // `--headless=1` is an error and leaves the switch off.
        fail(flagName + " takes no value");
      } else {
        flag->store(result.options, {});
      }
      continue;
    }

    std::string_view value;
    if (attached) {
      value = *attached;
    } else if (i + 1 < args.size()) {
      // The next argument is taken as the value whatever it looks like, and is skipped by the
      // loop. So `--seed -1` is reported as a bad value for --seed, not as an unknown option "-1".
      value = args[++i];
    } else {
      fail(flagName + " needs a value: " + std::string(flag->wants));
      continue;
    }
    if (!flag->store(result.options, value)) {
      fail(flagName + " wants " + std::string(flag->wants) + ", got " + Quoted(value));
    }
  }

  // The picture is the point of a screenshot run: it needs a window and a frame to take.
  if (result.options.screenshot) {
    // Checked after the loop so that the order of the flags does not matter. An earlier mistake
    // still takes precedence, because fail keeps the first message.
    if (result.options.headless) fail("--screenshot needs a window; leave out --headless");
    if (!result.options.frames) fail("--screenshot needs --frames N: the frame to save");
  }

  // Has to come last, after every check that can set an error.
  if (result.options.help || result.options.version) result.error.clear();
  return result;
}

ParseResult ParseOptions(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // Starts at 1 to leave out the program name. The views point into argv and the vector dies on
  // return, which is fine because the stores copy text into strings.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseOptions(args);
}

std::string Usage() {
  // Builds the left column, such as "--frames N" or "-h, --help". It is used twice: to measure the
  // widest label, then to print each one.
  auto label = [](const Flag& flag) {
    std::string text;
    if (!flag.shortName.empty()) text += std::string(flag.shortName) + ", ";
    text += flag.name;
    if (!flag.valueName.empty()) text += " " + std::string(flag.valueName);
    return text;
  };
  std::size_t width = 0;
  for (const Flag& flag : kFlags) width = std::max(width, label(flag).size());

  std::string usage = "usage: shardkeep [options]\n\noptions:\n";
  for (const Flag& flag : kFlags) {
    std::string line = "  " + label(flag);
    // Two spaces of indent plus at least two after the label. The widest label, "--screenshot
    // FILE", has 17 characters, so each line is padded to 21 before its help text.
    line.resize(width + 4, ' ');
    usage += line + std::string(flag.help) + "\n";
  }
  // This part is written by hand and does not follow from the table, so a change in where assets
  // or the font are looked for must be repeated here.
  usage +=
      "\nThe assets folder is the first of: --assets DIR; SHARDKEEP_ASSETS from the environment;\n"
      "../share/shardkeep from the program's own folder (an installed game); the source tree's\n"
      "assets/ (a development build run from its build folder). The interface font is\n"
      "SHARDKEEP_FONT (a TrueType file) when set, else DejaVu Sans from fonts-dejavu-core.\n";
  return usage;
}

}  // namespace app
