/*
 * Listens to the log while enabled and keeps the newest lines, joined into one text. Receive and
 * the two readers take the same mutex, and readers get copies, so nothing they hold changes under
 * them.
 */
#include "util/gui_console.h"

namespace shardkeep {

GuiConsole::~GuiConsole() { StopListening(); }

void GuiConsole::OnEnabled() {
  // A second registration would overwrite the first token, and that listener could then no longer
  // be removed.
  if (listener_ != 0) return;
  listener_ = host::Log::AddListener([this](const host::LogLine& line) { Receive(line); });
}

void GuiConsole::OnDisabled() { StopListening(); }

void GuiConsole::StopListening() {
  // Once this returns no call of Receive is running, so the console may be destroyed.
  host::Log::RemoveListener(listener_);
  listener_ = 0;
}

void GuiConsole::Receive(const host::LogLine& line) {
  std::lock_guard lock(mutex_);
  while (!queue_.empty() && static_cast<int>(queue_.size()) >= maxLines) queue_.pop_front();
  // With maxLines at 0 or below, the loop above has emptied the queue and the text becomes empty.
  if (maxLines > 0) queue_.push_back(line.text);
  std::string text;
  for (const std::string& kept : queue_) {
    text += kept;
    text += '\n';
  }
  currentText_ = std::move(text);
}

std::string GuiConsole::currentText() const {
  std::lock_guard lock(mutex_);
  return currentText_;
}

std::deque<std::string> GuiConsole::queue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

host::Rect GuiConsole::LabelRect(host::Vec2 screenSize) {
  // Flips y from downwards to upwards: on a screen 1080 high the label's top is at 1075 and its
  // bottom at 175.
  const float top = screenSize.y - kLabelY;
  return host::Rect{{kLabelX, top - kLabelHeight}, {kLabelX + kLabelWidth, top}};
}

}  // namespace shardkeep
