#include "menus/menu_notice.h"

#include "host/ui.h"

namespace shardkeep {

void MenuNotice::OnCreated() {
  AMenu::OnCreated();
  GetWorld().Services().Set(this);
  if (host::Button* button = bClose.Get()) button->onClick.Add(*this, [this] { Hide(); });
  Hide();
}

void MenuNotice::Show(const std::string& message) {
  if (host::Text* text = tMessage.Get()) text->text = message;
  _closing.Stop();  // a notice already in view keeps its place but counts afresh
  Display();
  StartCount();
}

void MenuNotice::Hide() {
  _closing.Stop();
  AMenu::Hide();
}

// Back in view after its screen was hidden: the count it had was stopped with it.
void MenuNotice::OnEnabled() { StartCount(); }

void MenuNotice::StartCount() {
  if (showSeconds <= 0 || _closing.Running() || !Owner().ActiveInHierarchy()) return;
  _closing = StartRoutine(CloseLater(showSeconds));
}

host::Routine MenuNotice::CloseLater(float seconds) {
  co_await host::WaitRealSeconds{seconds};
  Hide();
}

}  // namespace shardkeep
