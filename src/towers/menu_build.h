#pragma once

#include <memory>

#include "host/object.h"
#include "host/template.h"
#include "menus/amenu.h"

namespace host {
class Animator;
class Button;
class SceneObject;
class Transform;
}  // namespace host

namespace shardkeep {

struct TowerData;

// The screen between waves: the tower list, buying (which starts a placement in front of the
// hero), confirming or cancelling the placement, and the start of the next wave.
class MenuBuild : public AMenu {
 public:
  host::Ref<host::Button> bStart;   // start the wave
  host::Ref<host::Button> bBack;    // close the tower list
  host::Ref<host::Button> bPlace;   // confirm the placement
  host::Ref<host::Button> bCancel;  // cancel the placement
  host::Ref<host::Button> bTower;   // open the tower list
  host::Ref<host::SceneObject> towers;  // the panel holding the list
  host::TemplateRef pBTower;            // one tower button (a BTower)
  host::Ref<host::Transform> content;   // where the tower buttons go

  host::Animator* animator() const { return _animator.Get(); }

  void Display() override;
  void Hide() override;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;

 private:
  void CreateBTower(const std::shared_ptr<const TowerData>& towerData);
  // true: the battle's dash and ultimate buttons; false: confirm and cancel.
  void SetBUI(bool value);
  void Buy(const TowerData& data);

  host::Ref<host::Animator> _animator;
};

}  // namespace shardkeep
