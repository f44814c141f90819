#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace host {

// The player's saved progress and settings: ints, floats and strings by key.
//
// Every change goes to disk at once (changes are rare: a level up, a renamed player), written to
// a temporary file in the same folder and renamed over the real one, so a crash leaves either
// the old file or the new one, never half of one. A broken file is moved aside and the store
// starts empty; a folder that cannot be written keeps the values in memory for the session.
// Problems are logged once, never thrown. Not thread-safe.
class Prefs {
 public:
  static constexpr const char* kFileName = "prefs.json";

  // Loads the file if it exists. The folder is created on the first write.
  explicit Prefs(std::filesystem::path file);
  // A store that lives only as long as the object; nothing touches the disk.
  static Prefs InMemory();

  // $XDG_DATA_HOME/shardkeep, else $HOME/.local/share/shardkeep, else ./shardkeep-data.
  static std::filesystem::path DefaultDataDir();
  // DefaultDataDir() / kFileName.
  static std::filesystem::path DefaultFile();

  // The moved-from object no longer writes the file.
  Prefs(Prefs&& other) noexcept;
  Prefs& operator=(Prefs&& other) noexcept;
  // Two objects writing one file would undo each other's changes.
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Reading a key that is missing or holds another type gives `def` and adds nothing.
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0.f) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;

  // Setting replaces the entry whatever its type was.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Writes the file now. True when it reached the disk, or for an in-memory store.
  bool Save();

  // True while changes reach the file: false for an in-memory store, after a failed write (until
  // one succeeds), or when the existing file could not be read or moved aside (so it is kept).
  bool Persists() const;
  // Empty for an in-memory store.
  const std::filesystem::path& File() const { return file_; }

  // Test seam: runs after the temporary file is flushed to disk and before it replaces the real
  // one, to simulate a crash at the worst moment.
  void SetAfterFlushHookForTest(std::function<void()> hook) { afterFlush_ = std::move(hook); }

 private:
  using Value = std::variant<int, float, std::string>;
  using Entries = std::map<std::string, Value, std::less<>>;

  Prefs() = default;

  void Load();
  void Put(std::string_view key, Value value);
  bool WriteFile();
  bool ReportWriteFailure(const std::string& why);

  std::filesystem::path file_;
  Entries entries_;
  bool onDisk_ = false;        // backed by a file at all
  bool fileUsable_ = true;     // false when the file on disk must not be overwritten
  bool writeFailing_ = false;  // last write failed; already reported
  std::function<void()> afterFlush_;
};

}  // namespace host
