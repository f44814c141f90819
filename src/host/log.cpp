#include "host/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace host {
namespace {

LogCapture* g_capture = nullptr;
bool g_quiet = false;
Log::Sink g_sink;

struct ListenerEntry {
  Log::ListenerToken token;
  // Shared so that a call in progress survives the list growing under it.
  std::shared_ptr<const Log::Listener> listener;
  bool removed = false;
};

// Everything above and below is touched only under this lock. It is recursive so that a sink or
// a listener may log or remove itself on the thread that holds it.
std::recursive_mutex& LogMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

struct Listeners {
  std::vector<ListenerEntry> entries;
  Log::ListenerToken lastToken = 0;
  bool dispatching = false;
  bool anyRemoved = false;
};

Listeners& TheListeners() {
  static Listeners listeners;
  return listeners;
}

void Dispatch(const LogLine& line) {
  Listeners& all = TheListeners();
  // A line logged by a listener would otherwise come straight back to it, without end.
  if (all.dispatching) return;
  all.dispatching = true;
  struct Done {
    Listeners& all;
    ~Done() {
      all.dispatching = false;
      if (!all.anyRemoved) return;
      std::erase_if(all.entries, [](const ListenerEntry& e) { return e.removed; });
      all.anyRemoved = false;
    }
  } done{all};
  // Removal while dispatching only marks the entry (the running function must stay alive);
  // listeners added meanwhile start with the next line.
  const std::size_t count = all.entries.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (all.entries[i].removed) continue;
    const std::shared_ptr<const Log::Listener> listener = all.entries[i].listener;
    (*listener)(line);
  }
}

}  // namespace

void Log::Emit(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  std::lock_guard lock(LogMutex());
  Output(line);
  Dispatch(line);
}

void Log::Output(const LogLine& line) {
  if (g_capture) {
    g_capture->lines_.push_back(line);
    return;
  }
  if (g_sink) {
    g_sink(line);
    return;
  }
  if (g_quiet && line.level == LogLevel::Info) return;
  std::fprintf(stderr, "%s%s\n", line.level == LogLevel::Error ? "error: " : "",
               line.text.c_str());
}

void Log::Info(std::string_view text) { Emit(LogLevel::Info, text); }
void Log::Error(std::string_view text) { Emit(LogLevel::Error, text); }

Log::Sink Log::SetSink(Sink sink) {
  std::lock_guard lock(LogMutex());
  std::swap(g_sink, sink);
  return sink;
}

void Log::SetQuiet(bool quiet) {
  std::lock_guard lock(LogMutex());
  g_quiet = quiet;
}

Log::ListenerToken Log::AddListener(Listener listener) {
  if (!listener) return 0;
  std::lock_guard lock(LogMutex());
  Listeners& all = TheListeners();
  const ListenerToken token = ++all.lastToken;
  all.entries.push_back({token, std::make_shared<const Listener>(std::move(listener))});
  return token;
}

bool Log::RemoveListener(ListenerToken token) {
  if (token == 0) return false;
  std::lock_guard lock(LogMutex());
  Listeners& all = TheListeners();
  auto it = std::find_if(all.entries.begin(), all.entries.end(), [&](const ListenerEntry& e) {
    return e.token == token && !e.removed;
  });
  if (it == all.entries.end()) return false;
  if (all.dispatching) {
    it->removed = true;
    all.anyRemoved = true;
  } else {
    all.entries.erase(it);
  }
  return true;
}

LogCapture::LogCapture() {
  std::lock_guard lock(LogMutex());
  outer_ = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(LogMutex());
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
