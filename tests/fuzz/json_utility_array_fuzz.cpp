// JSON array text ([...], carried as {"data": [...]}) read through JsonUtilityArray::FromJson.
// The first byte picks the item type (the letter below; any other byte picks by its value):
//   i int   f float   s string   v [x, y, z]   k [[numbers], ...]   t a wave's enemy table
//   d a scene bundle entry
// Broken text must log an error and give an empty array; accepted text gives one item per
// element, and what ToJson writes from it reads back the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "host/json.h"
#include "host/math.h"
#include "loading/bundle_scriptable_object.h"
#include "loading/json_utility_array.h"
#include "waves/wave_set.h"

namespace {

using namespace fuzz_support;
using shardkeep::JsonUtilityArray;

// The number of items the text holds, read apart from the reader under test; -1 when it is not
// an array at all.
long ItemCount(std::string_view text) {
  const std::optional<host::Json> document =
      host::TryParseJson("{\"data\":" + std::string(text) + "}");
  if (!document || !document->IsObject()) return -1;
  const host::Json* data = document->Find("data");
  if (!data || !data->IsArray()) return -1;
  return static_cast<long>(data->Size());
}

template <class T>
std::vector<T> Read(std::string_view text) {
  QuietLog log;
  std::vector<T> items = JsonUtilityArray::FromJson<T>(text);
  if (log.Errors()) {
    log.RequireEveryErrorSaysSomething();
    Require(items.empty(), "refused array text that still gave items");
  } else {
    Require(static_cast<long>(items.size()) == ItemCount(text),
            "accepted array text that gave a different number of items");
  }
  return items;
}

// Types the writer knows: what it writes must read back as it was.
template <class T>
void ReadAndWriteBack(std::string_view text) {
  const std::vector<T> items = Read<T>(text);
  QuietLog log;
  const std::vector<T> again = JsonUtilityArray::FromJson<T>(JsonUtilityArray::ToJson(items));
  Require(!log.Errors() && again == items, "written array text that reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = AsText(data + 1, size - 1);
  constexpr std::string_view kLetters = "ifsvktd";
  std::size_t pick = kLetters.find(static_cast<char>(data[0]));
  if (pick == std::string_view::npos) pick = data[0] % kLetters.size();
  switch (kLetters[pick]) {
    case 'i': ReadAndWriteBack<int>(text); break;
    case 'f': ReadAndWriteBack<float>(text); break;
    case 's': ReadAndWriteBack<std::string>(text); break;
    case 'v': Read<host::Vec3>(text); break;
    case 'k': ReadAndWriteBack<std::vector<float>>(text); break;
    case 't': Read<shardkeep::EnemyTable>(text); break;
    case 'd': Read<shardkeep::CustomDict>(text); break;
  }
  return 0;
}
