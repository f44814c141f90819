#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/input.h"
#include "host/json.h"
#include "host/math.h"

namespace host {
class World;
}

namespace app {

class InputDriver;

// One timed input of a script. `t` counts seconds of the run's own clock, which keeps going
// while the game is paused, so a script can press the pause screen's buttons.
struct ScriptStep {
  enum class Kind { Press, Key, Stick, Drag };

  double t = 0;
  Kind kind = Kind::Press;
  std::string widget;        // Press: the widget's path, e.g. "UI/Home/Play"
  host::Key key = host::Key::A;
  host::Vec2 direction{0, 0};  // Stick: screen axes, x right and y up
  host::Vec2 from{0, 0}, to{0, 0};  // Drag: screen pixels
  float seconds = 0;         // Stick and Drag: how long

  static ScriptStep FromJson(const host::FieldReader& in);
};

struct InputScript {
  std::vector<ScriptStep> events;  // sorted by t

  static InputScript FromJson(const host::FieldReader& in);
};

// Reads a script file; a missing or broken file throws AssetError naming it and the field.
InputScript LoadInputScript(const std::string& file);

// Plays a script through an InputDriver. Steps that name a widget that is not there or not
// shown are skipped with a logged message: a script made for another build must not crash it.
class ScriptPlayer {
 public:
  ScriptPlayer(InputScript script, InputDriver& driver, host::World& world);

  // Before each frame: starts the steps whose time has come.
  void BeforeFrame();
  bool Finished() const;

 private:
  InputScript script_;
  InputDriver& driver_;
  host::World& world_;
  std::size_t next_ = 0;
  std::optional<double> stickUntil_;
  host::Vec2 stickAnchor_{0, 0};
  host::Vec2 stickDirection_{0, 0};
};

}  // namespace app
