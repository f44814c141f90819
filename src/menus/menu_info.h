#pragma once

#include "core/brim_behaviour.h"
#include "host/object.h"

namespace host {
class Text;
}

namespace shardkeep {

// The coin counter: pulses on each change, small for a gain and large for a loss, and shows
// the new balance halfway through the pulse.
class MenuInfo : public BrimBehaviour {
 public:
  host::Ref<host::Text> tCoin;

  void UpdateText(int amount, float scale, float speed);
  int prev() const { return _prev; }

 protected:
  void OnCreated() override;

 private:
  void OnCoinUpdated(int amount);

  int _prev = 0;
};

}  // namespace shardkeep
