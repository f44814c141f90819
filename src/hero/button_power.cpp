/*
 * Switches a button between usable and not usable: its clickability and its two faces change
 * together, so the faces are opposites after each call. Whatever reference is empty is skipped.
 */
#include "hero/button_power.h"

#include "host/ui.h"

namespace shardkeep {

namespace {

void Show(const host::Ref<host::SceneObject>& face, bool shown) {
  if (host::SceneObject* object = face.Get()) object->SetActive(shown);
}

}  // namespace

void ButtonPower::OnCreated() {
  AMenu::OnCreated();
  _button = host::Ref<host::Button>(Get<host::Button>());
}

void ButtonPower::Push() {
  if (host::Button* button = _button.Get()) button->SetClickable(true);
  Show(_canPush, true);
  Show(_noPush, false);
}

void ButtonPower::NoPush() {
  if (host::Button* button = _button.Get()) button->SetClickable(false);
  Show(_canPush, false);
  Show(_noPush, true);
}

}  // namespace shardkeep
