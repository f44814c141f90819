#pragma once

#include <memory>

#include "content/home_layout.h"

namespace host {
class AnimatorController;
class SceneObject;
}  // namespace host

namespace shardkeep {
class Battle_UI;
class UiJoystick;
}  // namespace shardkeep

namespace shardkeep::content {

// "Battle": Battle_UI and the Animator playing `animator`, over the whole screen:
//   Attack, Jump: ButtonPower and Button; CanPush, NoPush (faces), Label
//   Dash, Ulti: ButtonSkill and Button; CanPush, NoPush with the cooldown Fill, Label
// The buttons start usable: NoPush hidden.
Battle_UI& BuildBattlePanel(host::SceneObject& parent, const HomeLayout& layout,
                            std::shared_ptr<const host::AnimatorController> animator);

// "Joystick": UiJoystick over the whole screen; Base (iBg) holding Knob (iPoint). Both follow
// the finger, show only while it pans, and never catch it.
UiJoystick& BuildJoystick(host::SceneObject& parent, const HomeLayout& layout);

}  // namespace shardkeep::content
