#pragma once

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
// what the game reported.
class Log {
 public:
  static void Info(std::string_view text);
  static void Error(std::string_view text);

  using Sink = std::function<void(const LogLine&)>;
  // Replaces the output sink (the platform may route lines to an on-screen log); returns the old.
  static Sink SetSink(Sink sink);
  static void SetQuiet(bool quiet);

 private:
  static void Emit(LogLevel level, std::string_view text);
};

// Collects every line logged while it lives; nests with other captures.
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
