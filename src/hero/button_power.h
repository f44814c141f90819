#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Button;
class SceneObject;
}  // namespace host

namespace shardkeep {

// A plain battle button (attack, jump): usable or not, with a face for each.
class ButtonPower : public AMenu {
 public:
  host::Ref<host::SceneObject> _canPush;  // shown while usable
  host::Ref<host::SceneObject> _noPush;   // shown while not usable

  host::Button* Button() const { return _button.Get(); }

  void Push();
  void NoPush();

 protected:
  void OnCreated() override;

 private:
  host::Ref<host::Button> _button;
};

}  // namespace shardkeep
