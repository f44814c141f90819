#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace host {
class Button;
class Image;
class Text;
}  // namespace host

namespace shardkeep {

struct TowerData;

// One entry of the build menu's tower list. The menu binds its buy button.
class BTower : public BrimBehaviour {
 public:
  host::Ref<host::Button> bBuy;
  host::Ref<host::Button> bInfo;  // part of the look; nothing is bound to it
  host::Ref<host::Image> iIcon;
  host::Ref<host::Image> iGlow;   // tinted with the tower's colour
  host::Ref<host::Image> iBuy;    // the buy button's face, tinted likewise
  host::Ref<host::Text> tPrice;
  host::Ref<host::Text> tName;

  void Setup(const TowerData& data);
};

}  // namespace shardkeep
