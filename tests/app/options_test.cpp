/*
 * Command lines are parsed and compared with the exact options or the exact error text they should
 * give. Good and bad lines sit in tables, and each row is parsed on its own, with its arguments
 * shown in the trace if it fails. The last test works from the usage text instead: it pulls the
 * flags out of it, compares them with a fixed list and feeds each one back to the parser, so help
 * and parser can't drift apart unnoticed.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace app {

// GoogleTest finds this by the namespace of Options when a comparison fails, so it must stay in
// app and outside the unnamed namespace. An unset optional prints as "-", which looks the same as
// a value that really is "-".
void PrintTo(const Options& o, std::ostream* out) {
  *out << "{headless=" << o.headless << " frames=" << (o.frames ? std::to_string(*o.frames) : "-")
       << " seed=" << (o.seed ? std::to_string(*o.seed) : "-")
       << " dataDir=" << o.dataDir.value_or("-") << " autoplay=" << o.autoplay
       << " levels=" << o.levels << " script=" << o.script.value_or("-")
       << " trace=" << o.trace.value_or("-")
       << " level=" << (o.level ? std::to_string(*o.level) : "-")
       << " screenshot=" << o.screenshot.value_or("-") << " debug=" << o.debug
       << " assets=" << o.assets.value_or("-") << " version=" << o.version
       << " help=" << o.help << "}";
}

namespace {

using Args = std::vector<std::string_view>;

// The brackets make blanks and empty arguments visible: "--frames" and " 5" print as shardkeep
// [--frames] [ 5].
std::string Joined(const Args& args) {
  std::string text = "shardkeep";
  for (std::string_view arg : args) text += " [" + std::string(arg) + "]";
  return text;
}

// Starts from the defaults and changes only what the case names, so comparing the result also
// proves that the other fields were left alone. The parameter is a plain function pointer, so the
// lambdas passed in cannot capture.
Options With(void (*change)(Options&)) {
  Options options;
  change(options);
  return options;
}

struct GoodLine {
  Args args;
  Options expected;
};

TEST(ParseOptions, AcceptsGoodCommandLines) {
  // Both spellings of a value are covered, "--frames 600" and "--frames=1". A repeated flag keeps
  // its last value, so 5 and then 7 gives 7. The large seed is the highest a 64-bit unsigned
  // number holds.
  const std::vector<GoodLine> cases = {
      {{}, Options{}},
      {{"--headless"}, With([](Options& o) { o.headless = true; })},
      {{"--headless", "--frames", "600"}, With([](Options& o) {
         o.headless = true;
         o.frames = 600;
       })},
      {{"--frames=1"}, With([](Options& o) { o.frames = 1; })},
      {{"--frames", "5", "--frames", "7"}, With([](Options& o) { o.frames = 7; })},
      {{"--seed", "0"}, With([](Options& o) { o.seed = 0; })},
      {{"--seed", "18446744073709551615"},
       With([](Options& o) { o.seed = 18446744073709551615ull; })},
      {{"--data-dir", "/tmp/a dir"}, With([](Options& o) { o.dataDir = "/tmp/a dir"; })},
      {{"--data-dir=rel/dir"}, With([](Options& o) { o.dataDir = "rel/dir"; })},
      // A value is taken as it stands, even when it looks like a flag.
      {{"--data-dir", "--headless"}, With([](Options& o) { o.dataDir = "--headless"; })},
      {{"--autoplay", "--levels", "3"}, With([](Options& o) {
         o.autoplay = true;
         o.levels = 3;
       })},
      {{"--script", "moves.json", "--trace=out.jsonl"}, With([](Options& o) {
         o.script = "moves.json";
         o.trace = "out.jsonl";
       })},
      {{"--level", "17"}, With([](Options& o) { o.level = 17; })},
      {{"--screenshot", "wave.png", "--frames", "900"}, With([](Options& o) {
         o.screenshot = "wave.png";
         o.frames = 900;
       })},
      {{"--debug", "--headless"}, With([](Options& o) {
         o.debug = true;
         o.headless = true;
       })},
      {{"--assets", "/opt/sk/share/shardkeep"},
       With([](Options& o) { o.assets = "/opt/sk/share/shardkeep"; })},
      {{"--assets=data"}, With([](Options& o) { o.assets = "data"; })},
      {{"--version"}, With([](Options& o) { o.version = true; })},
      {{"--help"}, With([](Options& o) { o.help = true; })},
      {{"-h"}, With([](Options& o) { o.help = true; })},
  };
  for (const GoodLine& line : cases) {
    SCOPED_TRACE(Joined(line.args));
    const ParseResult result = ParseOptions(line.args);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.options, line.expected);
  }
}

TEST(ParseOptions, HelpAndVersionWinOverMistakesOnTheSameLine) {
  // The mistakes stand before and after the help or version flag, so the parser cannot settle the
  // matter at the first error. The last line would fail without --version, because --screenshot
  // needs --frames.
  for (const Args& args : {Args{"--frames", "abc", "--help"}, Args{"--bogus", "-h"},
                           Args{"-h", "stray"}, Args{"--assets", "", "--version"},
                           Args{"--version", "--screenshot", "a.png"}}) {
    SCOPED_TRACE(Joined(args));
    const ParseResult result = ParseOptions(args);
    EXPECT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(result.options.help || result.options.version);
  }
}

struct BadLine {
  Args args;
  std::string error;
};

// The messages are compared whole, so any change of wording in the parser has to be made here too.
TEST(ParseOptions, NamesWhatIsWrongWithBadCommandLines) {
  const std::string positive = "--frames wants a positive whole number, got ";
  const std::string seedRange = "a whole number from 0 to 18446744073709551615";
  const std::string seed = "--seed wants " + seedRange + ", got ";
  // "needs a value" is for a flag that ends the line, "wants" for a value that is there but bad;
  // an empty one counts as there, whether given as "" or by "--frames=". An unknown option is
  // named without its "=3". The seed ending in 616 is one past the largest accepted.
  const std::vector<BadLine> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--bogus=3"}, "unknown option '--bogus'"},
      {{"--autoplay=1"}, "--autoplay takes no value"},
      {{"--levels", "0"}, "--levels wants a positive whole number, got '0'"},
      {{"--level", "0"}, "--level wants a positive whole number, got '0'"},
      {{"--level", "-2"}, "--level wants a positive whole number, got '-2'"},
      {{"--script"}, "--script needs a value: a file name"},
      {{"--trace", ""}, "--trace wants a file name, got ''"},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N: the frame to save"},
      {{"--screenshot", "a.png", "--frames", "5", "--headless"},
       "--screenshot needs a window; leave out --headless"},
      {{"play"}, "unexpected argument 'play'"},
      {{"--headless", "-"}, "unexpected argument '-'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--debug=on"}, "--debug takes no value"},
      {{"--frames"}, "--frames needs a value: a positive whole number"},
      {{"--headless", "--seed"}, "--seed needs a value: " + seedRange},
      {{"--data-dir"}, "--data-dir needs a value: a directory"},
      {{"--frames", "abc"}, positive + "'abc'"},
      {{"--frames", "-3"}, positive + "'-3'"},
      {{"--frames", "12x"}, positive + "'12x'"},
      {{"--frames", "0"}, positive + "'0'"},
      {{"--frames", "+5"}, positive + "'+5'"},
      {{"--frames", " 5"}, positive + "' 5'"},
      {{"--frames", ""}, positive + "''"},
      {{"--frames="}, positive + "''"},
      {{"--frames", "1e3"}, positive + "'1e3'"},
      {{"--seed", "-1"}, seed + "'-1'"},
      {{"--seed", "18446744073709551616"}, seed + "'18446744073709551616'"},
      {{"--seed", "0x10"}, seed + "'0x10'"},
      {{"--data-dir", ""}, "--data-dir wants a directory, got ''"},
      {{"--assets"}, "--assets needs a value: a directory"},
      {{"--assets="}, "--assets wants a directory, got ''"},
      {{"--version=2"}, "--version takes no value"},
      // The first mistake is the one reported.
      {{"--frames", "abc", "--seed", "x", "--bogus"}, positive + "'abc'"},
  };
  for (const BadLine& line : cases) {
    SCOPED_TRACE(Joined(line.args));
    const ParseResult result = ParseOptions(line.args);
    EXPECT_FALSE(result.Ok());
    EXPECT_EQ(result.error, line.error);
  }
}

TEST(ParseOptions, ArgvFormSkipsTheProgramName) {
  const char* argv[] = {"shardkeep", "--frames", "3", "--headless"};
  // The count includes the program name, so 4 stands for three real arguments.
  const ParseResult result = ParseOptions(4, argv);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.options, With([](Options& o) {
              o.headless = true;
              o.frames = 3;
            }));

  const char* alone[] = {"--bogus"};  // argv[0] is never read as a flag
  EXPECT_TRUE(ParseOptions(1, alone).Ok());
}

// The usage's flag lines are exactly the flags the parser takes, each with its value's name.
TEST(Usage, ListsEveryAcceptedFlagWithItsValue) {
  const std::string usage = Usage();
  EXPECT_TRUE(usage.starts_with("usage: shardkeep [options]\n"));
  EXPECT_TRUE(usage.ends_with("\n"));

  std::vector<std::string> listed;
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) {
    // Only lines indented by two spaces and then a dash describe a flag; the other lines of the
    // usage are passed over.
    if (!line.starts_with("  -")) continue;
    // The entry ends at the first double space after the indent. In "  --frames N  ..." that is
    // position 12, so ten characters from position 2 give "--frames N". A single space between
    // flag and value name does not end it.
    const std::size_t gap = line.find("  ", 2);
    ASSERT_NE(gap, std::string::npos) << line;
    listed.push_back(line.substr(2, gap - 2));
  }
  // The order counts as well as the content, so a new flag needs its entry here at the same place
  // as in the usage.
  const std::vector<std::string> every = {
      "--headless",        "--frames N",   "--seed N",    "--data-dir DIR", "--autoplay",
      "--levels N",        "--script FILE", "--trace FILE", "--level N",    "--screenshot FILE",
      "--debug",           "--assets DIR", "--version",   "-h, --help"};
  EXPECT_EQ(listed, every);

  for (const std::string& entry : listed) {
    SCOPED_TRACE(entry);
    // Where a short form is listed too, the long one is tried: "-h, --help" has its last comma at
    // 2, so the flag starts at 4.
    std::string flag = entry.substr(entry.rfind(", ") == std::string::npos ? 0 : entry.rfind(", ") + 2);
    Args args;
    // Args holds views, not copies, so value and flag are declared out here to outlive the parse
    // below.
    std::string value;
    if (const std::size_t space = flag.find(' '); space != std::string::npos) {
      // 1 is accepted by each flag that takes N, and any non-empty text will do for a file or
      // directory. The value is chosen before the resize cuts its name off the flag.
      value = flag.substr(space + 1) == "N" ? "1" : "x";
      flag.resize(space);
      args = {flag, value};
    } else {
      args = {flag};
    }
    // A screenshot is refused without a frame to save, so this flag alone gets a companion.
    if (flag == "--screenshot") args.insert(args.end(), {"--frames", "1"});
    const ParseResult result = ParseOptions(args);
    EXPECT_TRUE(result.Ok()) << result.error;
  }

  // Where the game looks for its files, in the order it looks.
  const std::size_t flagAssets = usage.find("--assets DIR;");
  const std::size_t environment = usage.find("SHARDKEEP_ASSETS");
  const std::size_t installed = usage.find("../share/shardkeep");
  const std::size_t source = usage.find("source tree");
  // A text that is not found gives npos, the largest value. With this one known to be found, the
  // three comparisons below also fail if any earlier text is missing.
  ASSERT_NE(source, std::string::npos);
  EXPECT_LT(flagAssets, environment);
  EXPECT_LT(environment, installed);
  EXPECT_LT(installed, source);
  EXPECT_NE(usage.find("SHARDKEEP_FONT"), std::string::npos);
}

}  // namespace
}  // namespace app
