// A --script file, read the way the program reads it before anything runs. A refused script must
// throw an AssetError naming the file and the problem; an accepted one is then played on a small
// screen with one button, the way a headless run plays it, for a bounded number of frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/input_driver.h"
#include "app/input_script.h"
#include "fuzz_support.h"
#include "host/ui.h"
#include "host/world.h"

namespace {

using namespace fuzz_support;

// Long frames cover a minute of script in few of them; the short ones make the presses count.
void Play(app::InputScript script) {
  host::World world("Home");
  world.AddSystem<host::UiSystem>();
  host::SceneObject& ui = world.CreateObject("UI");
  ui.Add<host::RectLayout>().SetStretch();
  host::SceneObject& home = ui.CreateChild("Home");
  home.Add<host::RectLayout>().SetStretch();
  host::SceneObject& button = home.CreateChild("Play");
  button.Add<host::RectLayout>().SetFixed({0.5f, 0.2f}, {400, 160});
  button.Add<host::Button>();

  app::InputDriver driver(world);
  app::ScriptPlayer player(std::move(script), driver, world);
  for (int frame = 0; frame < 240 && !player.Finished(); ++frame) {
    player.BeforeFrame();
    driver.BeforeFrame();
    world.Frame(frame % 2 == 0 ? 1.0f / 60 : 0.5f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = (Scratch().Path() / "script.json").string();
  WriteFile(file, AsText(data, size));
  QuietLog log;
  app::InputScript script;
  try {
    script = app::LoadInputScript(file);
  } catch (const host::AssetError& error) {
    RequireNamed(error);
    Require(error.File() == file, "a script error that names another file");
    return 0;
  }
  for (std::size_t i = 0; i < script.events.size(); ++i) {
    const app::ScriptStep& step = script.events[i];
    Require(step.t >= 0, "an accepted step before the start");
    if (step.kind == app::ScriptStep::Kind::Stick || step.kind == app::ScriptStep::Kind::Drag)
      Require(step.seconds > 0, "an accepted stick or drag that lasts no time");
    if (i > 0) Require(script.events[i - 1].t <= step.t, "script steps out of time order");
  }
  Play(std::move(script));
  return 0;
}
