#include "content/battle_ui_builder.h"

#include <utility>

#include "content/screen_widgets.h"
#include "hero/battle_ui.h"
#include "hero/button_power.h"
#include "hero/button_skill.h"
#include "hero/ui_joystick.h"
#include "host/animation.h"
#include "host/ui.h"

namespace shardkeep::content {

namespace {

// A face over the whole button; the press lands on the button itself.
host::Image& AddFace(host::SceneObject& parent, const char* name, const std::string& sprite,
                     const host::Color& color) {
  host::Image& face = AddPanel(parent, name).Add<host::Image>();
  face.sprite = sprite;
  face.color = color;
  face.catchesPointer = false;
  return face;
}

struct Faces {
  host::SceneObject* canPush;
  host::SceneObject* noPush;
};

// The button's object with its faces and label; the caller adds the battle behaviour.
Faces AddActionButton(host::SceneObject& object, const ActionButtonLook& look,
                      const HomeLayout& layout) {
  host::RectLayout& rect = object.Add<host::RectLayout>();
  rect.SetFixed(look.button.place.anchor, look.button.place.size);
  rect.SetAnchorOffset(look.button.place.position);
  object.Add<host::Button>();
  Faces faces{&AddFace(object, "CanPush", look.sprite, look.button.color).Owner(),
              &AddFace(object, "NoPush", look.sprite, look.noPushColor).Owner()};
  host::Text& label = AddPanel(object, "Label").Add<host::Text>(look.button.label);
  label.fontSize = layout.labelSize;
  label.color = layout.textColor;
  return faces;
}

ButtonPower& AddPowerButton(host::SceneObject& panel, const char* name,
                            const ActionButtonLook& look, const HomeLayout& layout) {
  host::SceneObject& object = panel.CreateChild(name);
  const Faces faces = AddActionButton(object, look, layout);
  ButtonPower& button = object.Add<ButtonPower>();
  button._canPush = host::Ref<host::SceneObject>(*faces.canPush);
  button._noPush = host::Ref<host::SceneObject>(*faces.noPush);
  faces.noPush->SetActive(false);
  return button;
}

ButtonSkill& AddSkillButton(host::SceneObject& panel, const char* name,
                            const ActionButtonLook& look, const HomeLayout& layout) {
  host::SceneObject& object = panel.CreateChild(name);
  const Faces faces = AddActionButton(object, look, layout);
  // The fill rises over the unusable face while the skill cools down.
  host::Image& fill = AddFace(*faces.noPush, "Fill", look.sprite, look.fillColor);
  fill.fillKind = host::FillKind::Radial;
  ButtonSkill& button = object.Add<ButtonSkill>();
  button._canPush = host::Ref<host::SceneObject>(*faces.canPush);
  button._noPush = host::Ref<host::SceneObject>(*faces.noPush);
  button._fillImage = host::Ref<host::Image>(fill);
  faces.noPush->SetActive(false);
  return button;
}

}  // namespace

Battle_UI& BuildBattlePanel(host::SceneObject& parent, const HomeLayout& layout,
                            std::shared_ptr<const host::AnimatorController> animator) {
  host::SceneObject& panel = AddPanel(parent, "Battle");
  panel.Add<host::Animator>(std::move(animator));  // before the panel, which takes it at creation
  Battle_UI& battle = panel.Add<Battle_UI>();
  const HomeLayout::Battle& look = layout.battle;
  battle.bAttack = host::Ref<ButtonPower>(AddPowerButton(panel, "Attack", look.attack, layout));
  battle.bJump = host::Ref<ButtonPower>(AddPowerButton(panel, "Jump", look.jump, layout));
  battle.bDash = host::Ref<ButtonSkill>(AddSkillButton(panel, "Dash", look.dash, layout));
  battle.bUlti = host::Ref<ButtonSkill>(AddSkillButton(panel, "Ulti", look.ulti, layout));
  return battle;
}

UiJoystick& BuildJoystick(host::SceneObject& parent, const HomeLayout& layout) {
  host::SceneObject& object = AddPanel(parent, "Joystick");
  UiJoystick& joystick = object.Add<UiJoystick>();
  joystick.isStatic = layout.joystick.isStatic;
  // The knob hangs under the base so that it hides with it between pans; the joystick places
  // both by their pivots in screen pixels, whatever their parents.
  host::Image& base = AddImage(object, "Base", layout.joystick.base);
  joystick.iBg = host::Ref<host::Image>(base);
  joystick.iPoint = host::Ref<host::Image>(AddImage(base.Owner(), "Knob", layout.joystick.knob));
  return joystick;
}

}  // namespace shardkeep::content
