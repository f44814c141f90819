#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Process-wide log. Lines go to stderr unless a capture is open; tests open one to assert on
// what the game reported. Any thread may log: lines are handled one at a time.
class Log {
 public:
  static void Info(std::string_view text);
  static void Error(std::string_view text);

  using Sink = std::function<void(const LogLine&)>;
  // Replaces the output sink (the platform may route lines to an on-screen log); returns the old.
  static Sink SetSink(Sink sink);
  static void SetQuiet(bool quiet);

  // Listeners hear every line, whether it went to a capture, the sink or stderr, on the thread
  // that logged it, one line at a time. Once RemoveListener returns (called from another
  // listener or thread), the listener is not running and never runs again, so its owner may go.
  // A listener must not wait for another thread that might be logging; a line it logs itself is
  // output but not heard by listeners.
  using Listener = std::function<void(const LogLine&)>;
  using ListenerToken = std::uint64_t;  // 0 is never handed out
  static ListenerToken AddListener(Listener listener);  // an empty listener is refused: 0
  // Returns whether the token was listening. Safe from inside a listener.
  static bool RemoveListener(ListenerToken token);

 private:
  static void Emit(LogLevel level, std::string_view text);
  static void Output(const LogLine& line);  // to the capture, the sink or stderr
};

// Collects every line logged while it lives; nests with other captures. Lines from other threads
// land in it too: read them once those threads have stopped logging.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool ContainsError(std::string_view fragment) const;
  std::vector<std::string> Errors() const;
  void Clear() { lines_.clear(); }

 private:
  friend class Log;
  std::vector<LogLine> lines_;
  LogCapture* outer_ = nullptr;
};

}  // namespace host
