// The preferences file, read the way the game opens its store at start. A damaged file must be
// reported once, moved aside byte for byte (the player's progress is never thrown away) and
// replaced by an empty store; an accepted one must keep every entry through a save and a
// second start.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_support.h"
#include "host/json.h"
#include "host/prefs.h"

namespace {

using namespace fuzz_support;
namespace fs = std::filesystem;

bool SameFloat(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The entries as the file states them, to hold the store to.
void RequireHolds(const host::Prefs& prefs, const host::Json& entries) {
  for (const auto& [key, entry] : entries.AsObject()) {
    Require(prefs.HasKey(key), "an accepted entry that the store lost");
    const auto& [type, value] = *entry.AsObject().begin();
    if (type == "int") {
      const int number = static_cast<int>(value.AsInt());
      Require(prefs.GetInt(key, 7) == number && prefs.GetInt(key, 8) == number,
              "an int entry read back wrong");
    } else if (type == "string") {
      Require(prefs.GetString(key, "\x01") == value.AsString(),
              "a string entry read back wrong");
    } else {
      const float got = prefs.GetFloat(key, 7);
      if (value.IsNumber()) {
        Require(SameFloat(got, static_cast<float>(value.AsDouble())),
                "a float entry read back wrong");
      } else {
        const std::string& text = value.AsString();
        const bool same = text == "nan" ? std::isnan(got)
                                        : SameFloat(got, text == "inf" ? INFINITY : -INFINITY);
        Require(same, "a float entry spelled as a word read back wrong");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fs::path folder = Scratch().Path() / "prefs";
  const fs::path file = folder / host::Prefs::kFileName;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const std::string_view bytes = AsText(data, size);
  WriteFile(file, bytes);

  QuietLog log;
  host::Prefs prefs(file);
  if (log.Errors()) {
    log.RequireEveryErrorSaysSomething();
    Require(log.Capture().Errors().size() == 1, "a damaged file reported more than once");
    Require(log.Capture().Errors().front().find(file.string()) != std::string::npos,
            "a damaged file reported without its path");
    const fs::path aside = file.string() + ".corrupt";
    Require(fs::exists(aside), "a damaged file that was not moved aside");
    Require(ReadFile(aside) == bytes, "a damaged file that was moved aside changed");
    Require(!fs::exists(file), "a damaged file left in place");
    Require(prefs.Persists(), "a store that stops saving after a damaged file was moved aside");
    return 0;
  }

  // Accepted: the file is left as it was, and says what the store now holds.
  Require(ReadFile(file) == bytes, "an accepted file that was rewritten on reading");
  const host::Json document = host::ParseJson(bytes, file.string());
  const host::Json& entries = document["entries"];
  RequireHolds(prefs, entries);
  Require(prefs.Save(), "an accepted store that could not save");
  host::Prefs again(file);
  Require(!log.Errors(), "a saved store that could not be read back");
  RequireHolds(again, entries);
  return 0;
}
