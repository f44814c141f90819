// The screen layouts, read the way the home scene reads them before it builds anything. The
// first byte picks the file (any other byte picks by its value), the rest is the file:
//   h  ui/home.json        LoadHome: every screen's places, the camera rig, the stick's area,
//                          the battle panel's controller and the build menu it names
//   b  ui/build_menu.json  LoadBuildMenu: the build menu's places and its controller
// A refused file must throw an AssetError naming the file and the problem; nothing else may
// escape.
#include <cstddef>
#include <cstdint>

#include "content/build_menu_builder.h"
#include "content/home_layout.h"
#include "fuzz_support.h"
#include "host/assets.h"

namespace {

using namespace fuzz_support;
namespace content = shardkeep::content;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // One mirror each, so the other file stays the real one.
  static const AssetMirror homeMirror("ui_home", {"ui/home.json"});
  static const AssetMirror menuMirror("ui_build_menu", {"ui/build_menu.json"});
  const bool home = data[0] == 'h' || (data[0] != 'b' && data[0] % 2 == 0);
  const AssetMirror& mirror = home ? homeMirror : menuMirror;
  const char* file = home ? "ui/home.json" : "ui/build_menu.json";

  mirror.Write(file, AsText(data + 1, size - 1));
  host::Assets assets(mirror.Root());
  QuietLog log;
  try {
    if (home) content::LoadHome(assets, file);
    else content::LoadBuildMenu(assets, file);
  } catch (const host::AssetError& error) {
    RequireNamed(error);
  }
  return 0;
}
