#include "host/log.h"

#include <cstdio>

namespace host {
namespace {

LogCapture* g_capture = nullptr;
bool g_quiet = false;
Log::Sink g_sink;

}  // namespace

void Log::Emit(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  if (g_capture) {
    g_capture->lines_.push_back(line);
    return;
  }
  if (g_sink) {
    g_sink(line);
    return;
  }
  if (g_quiet && level == LogLevel::Info) return;
  std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "", line.text.c_str());
}

void Log::Info(std::string_view text) { Emit(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Emit(LogLevel::Error, text); }

Log::Sink Log::SetSink(Sink sink) {
  std::swap(g_sink, sink);
  return sink;
}

void Log::SetQuiet(bool quiet) { g_quiet = quiet; }

LogCapture::LogCapture() : outer_(g_capture) { g_capture = this; }

LogCapture::~LogCapture() {
  g_capture = outer_;
  // An outer capture still sees what was said inside the inner one.
  if (outer_) outer_->lines_.insert(outer_->lines_.end(), lines_.begin(), lines_.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::ContainsError(std::string_view fragment) const {
  for (const auto& line : lines_)
    if (line.level == LogLevel::Error && line.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::vector<std::string> LogCapture::Errors() const {
  std::vector<std::string> out;
  for (const auto& line : lines_)
    if (line.level == LogLevel::Error) out.push_back(line.text);
  return out;
}

}  // namespace host
