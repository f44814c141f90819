#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace host {
class Text;
}

namespace shardkeep {

// The respawn countdown: "Respawn in 3..." down to 0 over 3 s of game time, then it hides.
class DeadTimer : public AMenu {
 public:
  static DeadTimer* Instance() { return instance_.Get(); }

  host::Ref<host::Text> _Text;

  void Display() override;

 protected:
  void OnCreated() override;

 private:
  void ShowCount(int count);

  static inline host::Ref<DeadTimer> instance_;
};

}  // namespace shardkeep
