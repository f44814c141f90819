#include "menus/arrow_tuto.h"

#include "core/brim_manager.h"
#include "host/world.h"

namespace shardkeep {

void ArrowTuto::OnCreated() {
  BrimBehaviour::OnCreated();
  // Without a kit nothing says this is a later launch, so the arrow stays.
  BrimManager* kit = BRIMMANAGER();
  if (kit && !kit->IsFirstTimeAppLaunched()) {
    GetWorld().Destroy(Owner());
    return;
  }
  GetWorld().Services().Set(this);
}

}  // namespace shardkeep
