/*
 * Keeps a typed key-value map in memory and mirrors it to one JSON file. Load runs once, from the
 * constructor that takes a path: it reads the file, parses it and, on trouble, decides whether
 * later writes are allowed. After that, reads use only the map, while a change updates the map
 * first and then calls WriteFile, which serializes the whole map again. Three flags steer this:
 * onDisk_ and fileUsable_ gate every write, and writeFailing_ remembers whether the last failure
 * was already logged. Since each write carries the full map, one success also saves changes left
 * behind by earlier failures.
 */
#include "host/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "host/json.h"
#include "host/log.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// Serialize writes this number and Parse accepts no other, so raising it makes Load treat existing
// files as damaged and move them aside unless Parse also learns the old format.
constexpr int kFormatVersion = 1;

std::string ErrnoText(int error) { return std::generic_category().message(error); }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The suffix is appended to the full name, so prefs.json gives prefs.json.tmp in the same folder;
// rename needs both names on one file system. WriteFile and Load both go through here, which is
// how Load finds what an interrupted write left.
fs::path TempPathFor(const fs::path& file) { return fs::path(file.string() + ".tmp"); }

// Closes on every exit path, so a throwing hook or a failed write leaks no descriptor.
class FileDescriptor {
 public:
  // Takes over the result of open(), including -1 for a failure. Nothing here touches errno, so
  // the caller can still read the reason after checking Valid().
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor number twice, and by then the number might belong to
  // another file.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Returns the close() error, which for some file systems is the first sign of a failed write.
  int Close() {
    const int result = ::close(fd_);
    // Cleared even when close() failed, so the destructor does not close the number a second time.
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

struct ReadResult {
  // Missing and Failed are kept apart because Load treats them in opposite ways: a missing file is
  // a normal first start that may be saved, a failed read blocks saving.
  enum class Kind { Missing, Read, Failed } kind;
  std::string text;  // file contents, or why it could not be read
};

ReadResult ReadWholeFile(const fs::path& file) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) {
    // ENOTDIR: a part of the path is a plain file, so this file cannot exist either.
    if (errno == ENOENT || errno == ENOTDIR) return {ReadResult::Kind::Missing, {}};
    return {ReadResult::Kind::Failed, ErrnoText(errno)};
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      // A signal arrived before any data was read, so nothing is lost by trying again.
      if (errno == EINTR) continue;
      // Text read so far is dropped. Returned as a success, a truncated file would fail to parse
      // and be moved aside as damaged.
      return {ReadResult::Kind::Failed, ErrnoText(errno)};
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  return {ReadResult::Kind::Read, std::move(text)};
}

// Leaves errno from the failing write() for the caller to report.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write() may take less than it was given. With 10000 bytes and 4096 accepted, done becomes
    // 4096 and the next call offers the remaining 5904 from that offset.
    done += static_cast<size_t>(put);
  }
  return true;
}

// Makes the rename itself durable; a failure here costs durability, not correctness.
void SyncFolder(const fs::path& folder) {
  // A bare file name such as prefs.json has an empty parent path, which open() would reject; the
  // folder meant is the current one.
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Valid()) ::fsync(fd.Get());
}

// Floats go out as JSON numbers through double, printed with enough digits to read back the
// same double, so the float comes back bit for bit. JSON has no inf or nan, so
// those are spelled as strings.
Json FloatToJson(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return static_cast<double>(value);
}

std::optional<float> FloatFromJson(const Json& json) {
  if (json.IsNumber()) {
    const double value = json.AsDouble();
    // Checked before the cast, because converting a double outside float's range is undefined. For
    // example, 1e39 is a valid double but is refused here.
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
      return std::nullopt;
    return static_cast<float>(value);
  }
  if (json.IsString()) {
    const std::string& text = json.AsString();
    // NaN payload bits are not stored, so any saved NaN comes back as the standard quiet one.
    if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
    if (text == "inf") return std::numeric_limits<float>::infinity();
    if (text == "-inf") return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

std::optional<int> IntFromJson(const Json& json) {
  if (json.IsUnsigned()) {
    const auto value = json.AsUnsigned();
    // Compared while still unsigned: 4294967295 is refused here instead of wrapping to -1 in the
    // cast.
    if (value > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  if (json.IsInteger()) {
    const auto value = json.AsInt();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
      return std::nullopt;
    return static_cast<int>(value);
  }
  return std::nullopt;
}

// Each value is wrapped in an object naming its type, so a key "lives" holding the int 3 becomes
// "lives": {"int": 3}. Without the tag, Parse could not tell the int 3 from the float 3, and the
// typed getters would then miss the entry.
template <typename Entries>
std::string Serialize(const Entries& entries) {
  Json out = Json::Object{};
  for (const auto& [key, value] : entries) {
    if (const int* i = std::get_if<int>(&value)) {
      out[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      out[key] = {{"float", FloatToJson(*f)}};
    } else {
      out[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  const Json document = {{"version", kFormatVersion}, {"entries", std::move(out)}};
  // Text that is not UTF-8 cannot go into JSON; it is saved with replacement characters rather
  // than failing the whole write.
  return document.Dump(2, Json::BadText::Replace) + "\n";
}

// Fills `entries` from the file text, or says what is wrong with it.
template <typename Entries>
std::optional<std::string> Parse(const std::string& text, Entries& entries) {
  std::string problem;
  const std::optional<Json> parsed = TryParseJson(text, &problem);
  if (!parsed) return "not JSON: " + problem;  // bad syntax, or a number like 1e400
  const Json& document = *parsed;
  if (!document.IsObject()) return std::string("the top level is not an object");
  const Json* version = document.Find("version");
  if (!version || !version->IsInteger())
    return std::string("\"version\" is missing or not an integer");
  if (*version != kFormatVersion)
    return "unsupported version " + version->Dump() + " (expected " +
           std::to_string(kFormatVersion) + ")";
  const Json* list = document.Find("entries");
  if (!list || !list->IsObject())
    return std::string("\"entries\" is missing or not an object");

  // Entries collect in a local map and reach the caller only after the last one has passed, so one
  // bad entry rejects the whole file and leaves the caller's map as it was.
  Entries loaded;
  for (const auto& [key, entry] : list->AsObject()) {
    const std::string where = "entry \"" + key + "\"";
    // The size check also guarantees that begin() below points at a real member.
    if (!entry.IsObject() || entry.Size() != 1)
      return where + " is not an object with exactly one of \"int\", \"float\", \"string\"";
    const auto& [type, value] = *entry.AsObject().begin();
    if (type == "int") {
      const auto parsed = IntFromJson(value);
      if (!parsed) return where + " holds " + value.Dump() + ", which is not an int";
      loaded.emplace(key, *parsed);
    } else if (type == "float") {
      const auto parsed = FloatFromJson(value);
      if (!parsed) return where + " holds " + value.Dump() + ", which is not a float";
      loaded.emplace(key, *parsed);
    } else if (type == "string") {
      if (!value.IsString()) return where + " holds " + value.Dump() + ", which is not a string";
      loaded.emplace(key, value.AsString());
    } else {
      return where + " has unknown type \"" + type + "\"";
    }
  }
  entries = std::move(loaded);
  return std::nullopt;
}

// Finds a free name next to the file: prefs.json.corrupt, then prefs.json.corrupt.1, ...
std::optional<fs::path> FreeAsideName(const fs::path& file) {
  // Tries .corrupt and then .corrupt.1 to .corrupt.999. If all are taken the result is empty, and
  // Load then keeps the damaged file in place.
  for (int n = 0; n < 1000; ++n) {
    fs::path candidate(file.string() + ".corrupt" + (n == 0 ? "" : "." + std::to_string(n)));
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as taken and is not replaced
    // by the rename.
    if (!fs::exists(fs::symlink_status(candidate, ec))) {
      // A name whose status could not be determined also looks nonexistent, so other errors skip
      // it rather than risk overwriting something.
      if (!ec || ec == std::errc::no_such_file_or_directory) return candidate;
    }
  }
  return std::nullopt;
}

// Put uses this to skip needless writes. With plain float comparison a stored nan would be
// rewritten on every set, and changing 0 to -0 would be lost.
bool SameValue(const std::variant<int, float, std::string>& a,
               const std::variant<int, float, std::string>& b) {
  // The type is part of the value: replacing the int 1 with the float 1 counts as a change and
  // gets written.
  if (a.index() != b.index()) return false;
  // Bitwise, so 0 and -0 differ and nan equals itself.
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

}  // namespace

// onDisk_ is set only here or by a move; the default constructor behind InMemory leaves it false,
// which keeps WriteFile away from the empty path.
Prefs::Prefs(fs::path file) : file_(std::move(file)), onDisk_(true) { Load(); }

Prefs::Prefs(Prefs&& other) noexcept
    : file_(std::move(other.file_)),
      entries_(std::move(other.entries_)),
      onDisk_(std::exchange(other.onDisk_, false)),
      fileUsable_(other.fileUsable_),
      writeFailing_(other.writeFailing_),
      afterFlush_(std::move(other.afterFlush_)) {}

Prefs& Prefs::operator=(Prefs&& other) noexcept {
  if (this != &other) {
    file_ = std::move(other.file_);
    // Entries held by the target until now are dropped without another write.
    entries_ = std::move(other.entries_);
    onDisk_ = std::exchange(other.onDisk_, false);
    fileUsable_ = other.fileUsable_;
    writeFailing_ = other.writeFailing_;
    afterFlush_ = std::move(other.afterFlush_);
  }
  return *this;
}

Prefs Prefs::InMemory() { return Prefs(); }

fs::path Prefs::DefaultDataDir() {
  // Relative XDG paths are invalid by the base-directory rules and are ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "shardkeep";
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return fs::path(home) / ".local" / "share" / "shardkeep";
  return fs::path("shardkeep-data");
}

fs::path Prefs::DefaultFile() { return DefaultDataDir() / kFileName; }

void Prefs::Load() {
  // A leftover temporary file is a write that never finished; the real file is still whole.
  std::error_code ec;
  const fs::path temp = TempPathFor(file_);
  // Only a regular file is removed; a folder or link with that name is left alone.
  if (fs::is_regular_file(fs::symlink_status(temp, ec)) && fs::remove(temp, ec))
    Log::Info("Preferences: removed unfinished write " + Quoted(temp));

  ReadResult read = ReadWholeFile(file_);
  // fileUsable_ stays true, so the first change creates the file.
  if (read.kind == ReadResult::Kind::Missing) return;
  if (read.kind == ReadResult::Kind::Failed) {
    // Overwriting a file we could not read could throw away the player's progress.
    fileUsable_ = false;
    Log::Error("Preferences: cannot read " + Quoted(file_) + ": " + read.text +
               "; starting empty and not saving this session");
    return;
  }

  const auto problem = Parse(read.text, entries_);
  if (!problem) return;

  entries_.clear();
  const auto aside = FreeAsideName(file_);
  // Renaming keeps the damaged content for inspection and frees the original name, so saving can
  // continue with a new file.
  if (aside && ::rename(file_.c_str(), aside->c_str()) == 0) {
    Log::Error("Preferences: " + Quoted(file_) + " is damaged (" + *problem + "); moved it to " +
               Quoted(*aside) + " and starting empty");
    return;
  }
  // errno still belongs to the failed rename, as long as no other call is put in between.
  const std::string why = aside ? ErrnoText(errno) : std::string("no free name");
  // The damaged file still sits under the real name, and the next write would replace it.
  fileUsable_ = false;
  Log::Error("Preferences: " + Quoted(file_) + " is damaged (" + *problem +
             ") and could not be moved aside (" + why +
             "); starting empty and not saving this session");
}

bool Prefs::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void Prefs::DeleteKey(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return;
  entries_.erase(it);
  WriteFile();
}

void Prefs::DeleteAll() {
  // An empty store returns without touching the disk, so this does not create a file.
  if (entries_.empty()) return;
  entries_.clear();
  WriteFile();
}

int Prefs::GetInt(std::string_view key, int def) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  // Types are not converted: a key holding the float 3 gives def here. The pointer form of get_if
  // yields null on a mismatch, where std::get would throw.
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  const float* value = std::get_if<float>(&it->second);
  return value ? *value : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
  }
  return std::string(def);
}

void Prefs::SetInt(std::string_view key, int value) { Put(key, value); }

void Prefs::SetFloat(std::string_view key, float value) { Put(key, value); }

void Prefs::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

// All setters end here. The map changes before the write, so the new value is readable even when
// the write fails; that outcome shows in Persists(), not in the setter.
void Prefs::Put(std::string_view key, Value value) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Setting an equal value does not retry an earlier failed write; Save() does, since it writes
    // without comparing.
    if (SameValue(it->second, value)) return;
    it->second = std::move(value);
  } else {
    entries_.emplace(std::string(key), std::move(value));
  }
  WriteFile();
}

bool Prefs::Save() { return !onDisk_ || WriteFile(); }

bool Prefs::Persists() const { return onDisk_ && fileUsable_ && !writeFailing_; }

// Returns false so that WriteFile can log the failure and return in one statement.
bool Prefs::ReportWriteFailure(const std::string& why) {
  // Once per run of failures: the player changes settings often enough to flood the log.
  if (!writeFailing_) {
    Log::Error("Preferences: cannot write " + Quoted(file_) + " (" + why +
               "); keeping changes in memory for this session");
  }
  writeFailing_ = true;
  return false;
}

bool Prefs::WriteFile() {
  // Not reported as a failure: Load has already logged why the file is unusable, and an in-memory
  // store has nothing to write.
  if (!onDisk_ || !fileUsable_) return false;

  const fs::path folder = file_.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ReportWriteFailure("cannot create folder " + Quoted(folder) + ": " +
                                      ec.message());
  }

  const std::string text = Serialize(entries_);
  const fs::path temp = TempPathFor(file_);
  {
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.Valid()) return ReportWriteFailure("cannot create " + Quoted(temp) + ": " +
                                               ErrnoText(errno));
    std::string failure;
    // The data must be written, flushed and closed without error before the rename below. Renaming
    // earlier could, after a power loss, leave the real name pointing at a file whose contents
    // never reached the disk.
    if (!WriteAll(fd.Get(), text)) {
      failure = "writing " + Quoted(temp) + ": " + ErrnoText(errno);
    } else if (::fsync(fd.Get()) != 0) {
      failure = "flushing " + Quoted(temp) + ": " + ErrnoText(errno);
    } else if (const int error = fd.Close(); error != 0) {
      failure = "closing " + Quoted(temp) + ": " + ErrnoText(error);
    }
    // The real file has not been touched yet, so dropping the temporary one leaves the last good
    // save in place.
    if (!failure.empty()) {
      ::unlink(temp.c_str());
      return ReportWriteFailure(failure);
    }
  }

  // If the hook throws, the temporary file stays behind, just as after a crash, and the next Load
  // removes it.
  if (afterFlush_) afterFlush_();

  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    // Saved first because unlink() may overwrite errno.
    const int error = errno;
    ::unlink(temp.c_str());
    return ReportWriteFailure("replacing it with " + Quoted(temp) + ": " + ErrnoText(error));
  }
  SyncFolder(folder);

  if (writeFailing_) {
    // Ends the run of failures, so a later one is logged again and Persists() returns true.
    writeFailing_ = false;
    Log::Info("Preferences: writing " + Quoted(file_) + " works again");
  }
  return true;
}

}  // namespace host
