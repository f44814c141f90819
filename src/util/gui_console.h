#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "host/log.h"
#include "host/math.h"
#include "host/scene.h"
#include "host/ui.h"

namespace shardkeep {

// The latest log lines on screen, for development builds. Lines may be logged on any thread;
// the text is rebuilt under a lock, so a reader always gets a complete one.
class GuiConsole : public host::Behaviour {
 public:
  // Where the drawer puts the label: x, y from the top-left corner of the screen (y down),
  // then width and height, in pixels.
  static constexpr float kLabelX = 5, kLabelY = 5, kLabelWidth = 800, kLabelHeight = 900;
  static constexpr float kFontSize = 40;

  int maxLines = 20;  // set before enabling: the logging threads read it

  ~GuiConsole() override;

  // Every kept line followed by a line feed, oldest first.
  std::string currentText() const;
  std::deque<std::string> queue() const;
  // The label's rectangle in screen space (origin bottom-left, y up).
  static host::Rect LabelRect(host::Vec2 screenSize);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Receive(const host::LogLine& line);
  void StopListening();

  mutable std::mutex mutex_;
  std::deque<std::string> queue_;
  std::string currentText_;
  host::Log::ListenerToken listener_ = 0;
};

}  // namespace shardkeep
