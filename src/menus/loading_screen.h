#pragma once

#include "host/object.h"
#include "menus/amenu.h"

namespace shardkeep {

// The screen covering the moves between home and a map; hidden until a move shows it.
class LoadingScreen : public AMenu {
 public:
  static LoadingScreen* Instance() { return instance_.Get(); }

 protected:
  void OnCreated() override;

 private:
  static inline host::Ref<LoadingScreen> instance_;
};

}  // namespace shardkeep
