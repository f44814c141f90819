#include "menus/loading_screen.h"

namespace shardkeep {

void LoadingScreen::OnCreated() {
  AMenu::OnCreated();
  instance_ = host::Ref<LoadingScreen>(*this);
  Hide();
}

}  // namespace shardkeep
