/*
 * Reads a JSON list of timed inputs and plays it back through an InputDriver. Loading checks each
 * step and sorts the list by time; the player then walks it once with an index, starting every
 * step that is due. Presses, keys and drags are handed over and forgotten, but a stick push is
 * renewed each frame until its end time.
 */
#include "app/input_script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/input_driver.h"
#include "app/widget_path.h"
#include "host/log.h"
#include "host/ui.h"
#include "host/world.h"

namespace app {
namespace {

constexpr float kStickPixels = 150;  // three quarters of the knob's travel on a phone

}  // namespace

ScriptStep ScriptStep::FromJson(const host::FieldReader& in) {
  ScriptStep step;
  step.t = in.Get<double>("t");
  if (step.t < 0) in.Fail("t", "must be 0 or more");
  // Each Has counts as 0 or 1, so a step with both "press" and "key" sums to 2 and is refused, as
  // is one with none.
  const int kinds = in.Has("press") + in.Has("key") + in.Has("stick") + in.Has("drag");
  if (kinds != 1) in.Fail("", "needs exactly one of \"press\", \"key\", \"stick\", \"drag\"");
  if (in.Has("press")) {
    step.kind = Kind::Press;
    step.widget = in.Get<std::string>("press");
    if (step.widget.empty()) in.Fail("press", "must name a widget path");
  } else if (in.Has("key")) {
    step.kind = Kind::Key;
    const std::string name = in.Get<std::string>("key");
    const std::optional<host::Key> key = host::KeyFromName(name);
    // The next line dereferences the key, so this relies on Fail not returning.
    if (!key) in.Fail("key", "unknown key \"" + name + "\"");
    step.key = *key;
  } else if (in.Has("stick")) {
    step.kind = Kind::Stick;
    step.direction = in.Get<host::Vec2>("stick");
    step.seconds = in.Get<float>("seconds");
  } else {
    step.kind = Kind::Drag;
    const host::FieldReader drag = in.Object("drag");
    step.from = drag.Get<host::Vec2>("from");
    step.to = drag.Get<host::Vec2>("to");
    step.seconds = in.Get<float>("seconds");
  }
  // Written as a negation so that a NaN is refused too.
  if ((step.kind == Kind::Stick || step.kind == Kind::Drag) && !(step.seconds > 0))
    in.Fail("seconds", "must be above 0");
  return step;
}

InputScript InputScript::FromJson(const host::FieldReader& in) {
  InputScript script;
  script.events = in.Get<std::vector<ScriptStep>>("events");
  // The player stops at the first step that is not yet due, so order matters. A stable sort keeps
  // steps with equal times in file order.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.t < b.t; });
  return script;
}

InputScript LoadInputScript(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw host::AssetError(file, "", "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return host::ReadRecord<InputScript>(host::ParseJson(text.str(), file), file);
}

ScriptPlayer::ScriptPlayer(InputScript script, InputDriver& driver, host::World& world)
    : script_(std::move(script)), driver_(driver), world_(world) {}

void ScriptPlayer::BeforeFrame() {
  const double now = world_.GetTime().RealNow();
  // Released before new steps start, so a stick step due on this same frame puts the finger down
  // afresh at a newly chosen anchor.
  if (stickUntil_ && now >= *stickUntil_) {
    driver_.ReleaseStick();
    stickUntil_.reset();
  }
  while (next_ < script_.events.size() && script_.events[next_].t <= now) {
    // The index moves on before the step runs, so a press that finds no widget is not tried again.
    const ScriptStep& step = script_.events[next_++];
    switch (step.kind) {
      case ScriptStep::Kind::Press: {
        host::Widget* widget = FindWidgetByPath(world_, step.widget);
        if (!widget)
          host::Log::Error("script: no widget at \"" + step.widget + "\"");
        else if (!driver_.TapWidget(*widget))
          host::Log::Error("script: \"" + step.widget + "\" is not shown");
        break;
      }
      case ScriptStep::Kind::Key:
        driver_.PressKey(step.key);
        break;
      case ScriptStep::Kind::Stick:
        // A stick step that arrives during another keeps the anchor and replaces only the
        // direction and end time.
        if (!driver_.StickHeld()) stickAnchor_ = FreeStickPoint(world_);
        stickDirection_ = step.direction;
        // Counted from the planned time, not from this frame: t = 2 with 0.5 seconds ends at 2.5
        // even if the step started at 2.01.
        stickUntil_ = step.t + step.seconds;
        break;
      case ScriptStep::Kind::Drag:
        driver_.Drag(step.from, step.to, step.seconds);
        break;
    }
  }
  if (stickUntil_) driver_.HoldStick(stickAnchor_, stickDirection_, kStickPixels);
}

bool ScriptPlayer::Finished() const {
  // The driver's Idle does not cover a held stick, hence the separate check.
  return next_ >= script_.events.size() && !stickUntil_ && driver_.Idle();
}

}  // namespace app
