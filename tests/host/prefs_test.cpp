#include "host/prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "host/json.h"
#include "host/log.h"
#include "support/host/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

class PrefsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(temp_.Ok()); }

  fs::path File() const { return dir_ / "prefs.json"; }

  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  const testing_support::TempDir temp_{"shardkeep-prefs"};
  const fs::path dir_ = temp_.Path();
};

uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

TEST_F(PrefsTest, ValuesRoundTripThroughTheFileWithoutExplicitSave) {
  const float floats[] = {0.1f,
                          -0.f,
                          1.f / 3.f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  const std::string strings[] = {"", "Player", "Åsa ☃ \"quoted\"\nnext line\\"};
  const int ints[] = {0, 2, -7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // The folder does not exist yet; the first write creates it.
  const fs::path file = dir_ / "nested" / "deeper" / "prefs.json";
  {
    LogCapture log;
    Prefs prefs(file);
    for (size_t i = 0; i < std::size(floats); ++i)
      prefs.SetFloat("F" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
      prefs.SetString("S" + std::to_string(i), strings[i]);
    for (size_t i = 0; i < std::size(ints); ++i) prefs.SetInt("I" + std::to_string(i), ints[i]);
    EXPECT_TRUE(prefs.Persists());
    EXPECT_TRUE(log.Errors().empty());
  }
  LogCapture log;
  Prefs reloaded(file);
  for (size_t i = 0; i < std::size(floats); ++i) {
    SCOPED_TRACE(i);
    const float value = reloaded.GetFloat("F" + std::to_string(i), 99.f);
    if (std::isnan(floats[i]))
      EXPECT_TRUE(std::isnan(value));
    else
      EXPECT_EQ(Bits(value), Bits(floats[i])) << value << " vs " << floats[i];
  }
  for (size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(reloaded.GetString("S" + std::to_string(i), "def"), strings[i]);
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(reloaded.GetInt("I" + std::to_string(i), 99), ints[i]);
  EXPECT_TRUE(log.Errors().empty());

  // The file is typed JSON a person can read and edit.
  const Json document = ParseJson(ReadText(file), file.string());
  EXPECT_EQ(document["version"], 1);
  EXPECT_EQ(document["entries"]["I1"], Json({{"int", 2}}));
  EXPECT_EQ(document["entries"]["S1"], Json({{"string", "Player"}}));
  EXPECT_NE(ReadText(file).find('\n'), std::string::npos);
}

TEST_F(PrefsTest, MissingKeysAndOtherTypesReadDefaultsWithoutWriting) {
  Prefs prefs(File());
  int writes = 0;
  prefs.SetAfterFlushHookForTest([&] { ++writes; });
  prefs.SetInt("LEVEL", 4);
  prefs.SetString("NAME", "Kim");
  prefs.SetFloat("VOLUME", 0.5f);
  ASSERT_EQ(writes, 3);

  // No conversions between types: an int is not a float, a float is not a string.
  EXPECT_EQ(prefs.GetFloat("LEVEL", -1.f), -1.f);
  EXPECT_EQ(prefs.GetString("LEVEL", "def"), "def");
  EXPECT_EQ(prefs.GetInt("NAME", -1), -1);
  EXPECT_EQ(prefs.GetInt("VOLUME", -1), -1);
  EXPECT_EQ(prefs.GetInt("MISSING", 12), 12);
  EXPECT_EQ(prefs.GetFloat("MISSING", 1.5f), 1.5f);
  EXPECT_EQ(prefs.GetString("MISSING", "none"), "none");
  EXPECT_FALSE(prefs.HasKey("MISSING"));
  // Setting what is already stored changes nothing, so it does not touch the disk either.
  prefs.SetInt("LEVEL", 4);
  prefs.SetString("NAME", "Kim");
  prefs.SetFloat("VOLUME", 0.5f);
  EXPECT_EQ(writes, 3);

  // A Set of another type replaces the entry.
  prefs.SetString("LEVEL", "four");
  EXPECT_EQ(prefs.GetInt("LEVEL", -1), -1);
  EXPECT_EQ(Prefs(File()).GetString("LEVEL"), "four");
}

TEST_F(PrefsTest, DeletesPersist) {
  {
    Prefs prefs(File());
    prefs.SetInt("A", 1);
    prefs.SetInt("B", 2);
    prefs.SetString("C", "three");
    prefs.DeleteKey("A");
    prefs.DeleteKey("NEVER_SET");
  }
  {
    Prefs prefs(File());
    EXPECT_FALSE(prefs.HasKey("A"));
    EXPECT_EQ(prefs.GetInt("B"), 2);
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("B"));
    EXPECT_FALSE(prefs.HasKey("C"));
  }
  Prefs prefs(File());
  EXPECT_FALSE(prefs.HasKey("B"));
  EXPECT_FALSE(prefs.HasKey("C"));
}

using PrefsDeathTest = PrefsTest;

TEST_F(PrefsDeathTest, CrashBeforeRenameKeepsTheOldFile) {
  Prefs prefs(File());
  prefs.SetInt("LEVEL", 2);
  prefs.SetString("NAME", "Kim");
  const std::string before = ReadText(File());

  // The child dies with the new contents flushed to the temporary file, just before the rename.
  prefs.SetAfterFlushHookForTest([] { ::_exit(3); });
  EXPECT_EXIT(prefs.SetInt("LEVEL", 3), testing::ExitedWithCode(3), "");
  const fs::path temp = File().string() + ".tmp";
  ASSERT_TRUE(fs::exists(temp)) << "the child never reached the hook";
  EXPECT_NE(ReadText(temp).find('3'), std::string::npos);

  EXPECT_EQ(ReadText(File()), before);
  LogCapture log;
  Prefs next(File());
  EXPECT_EQ(next.GetInt("LEVEL"), 2);
  EXPECT_EQ(next.GetString("NAME"), "Kim");
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_FALSE(fs::exists(temp)) << "the unfinished write should be cleaned up";
}

TEST_F(PrefsTest, FailedWriteInsideTheProcessKeepsTheOldFile) {
  Prefs prefs(File());
  prefs.SetInt("LEVEL", 2);
  prefs.SetAfterFlushHookForTest([] { throw std::runtime_error("power cut"); });
  EXPECT_THROW(prefs.SetInt("LEVEL", 3), std::runtime_error);
  {
    LogCapture log;
    EXPECT_EQ(Prefs(File()).GetInt("LEVEL"), 2);
    EXPECT_TRUE(log.Contains("removed unfinished write"));
  }

  // The object that failed still holds the new value and saves it once writing works.
  prefs.SetAfterFlushHookForTest(nullptr);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(Prefs(File()).GetInt("LEVEL"), 3);
}

// A process killed while it wrote leaves a temporary file cut short. It is never read as the
// preferences, whether or not a whole file stands beside it, and it is cleared away.
TEST_F(PrefsTest, ATemporaryFileCutShortIsNeverTakenForThePreferences) {
  const std::string whole = [&] {
    Prefs prefs(File());
    prefs.SetInt("LEVEL", 2);
    return ReadText(File());
  }();
  const fs::path temp = File().string() + ".tmp";
  // The new contents up to a cut; and a whole newer file that never got its rename.
  const std::string cut = whole.substr(0, whole.size() / 2);
  std::string newer = whole;
  newer.replace(newer.find("2"), 1, "3");
  for (const std::string& left : {cut, newer, std::string()}) {
    for (const bool fileThere : {true, false}) {
      SCOPED_TRACE((fileThere ? "beside the file: " : "alone: ") + left);
      if (fileThere)
        WriteText(File(), whole);
      else
        fs::remove(File());
      WriteText(temp, left);
      LogCapture log;
      Prefs prefs(File());
      EXPECT_EQ(prefs.GetInt("LEVEL", -1), fileThere ? 2 : -1);
      EXPECT_TRUE(log.Errors().empty()) << "nothing damaged, nothing to report";
      EXPECT_FALSE(fs::exists(temp));
      EXPECT_EQ(fs::exists(File()), fileThere) << "the leftover is not renamed into place";
      EXPECT_TRUE(prefs.Persists());
    }
  }
}

// In a child process: sets `name` to `value` with files limited to `limit` bytes, then says by
// its exit code what it found (0: all as it should be).
int SetUnderSizeLimit(Prefs& prefs, const std::string& name, const std::string& value,
                      rlim_t limit) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing us
  const rlimit fileSize{limit, limit};
  if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) return 10;
  LogCapture log;
  prefs.SetString(name, value);
  if (prefs.GetString(name) != value) return 11;
  if (prefs.Persists()) return 12;
  if (log.Errors().size() != 1 || !log.ContainsError(prefs.File().string() + ".tmp")) return 13;
  if (fs::exists(prefs.File().string() + ".tmp")) return 14;
  return 0;
}

// The disk refuses the write half way (here a file-size limit, as a full disk would): the
// temporary file goes, the old file stays whole, and the store keeps the new value in memory.
TEST_F(PrefsDeathTest, AWriteCutShortLeavesTheOldFileWhole) {
  Prefs prefs(File());
  prefs.SetInt("LEVEL", 2);
  const std::string before = ReadText(File());

  EXPECT_EXIT(::_exit(SetUnderSizeLimit(prefs, "NAME", std::string(4096, 'k'),
                                        before.size() + 16)),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadText(File()), before);
  EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
  EXPECT_EQ(Prefs(File()).GetInt("LEVEL"), 2);
}

TEST_F(PrefsTest, DamagedFileIsMovedAsideAndStoreStartsEmpty) {
  struct Case {
    const char* text;
    const char* reason;  // a piece of the logged explanation
  };
  const Case cases[] = {
      {"{\"version\":1,\"entries\":{\"LEVEL\":{\"int\":", "not JSON"},
      {"", "not JSON"},
      {"[1, 2]", "top level"},
      {"{\"entries\":{}}", "\"version\""},
      {"{\"version\":9,\"entries\":{}}", "unsupported version 9"},
      {"{\"version\":1,\"entries\":[]}", "\"entries\""},
      {"{\"version\":1,\"entries\":{\"LEVEL\":2}}", "entry \"LEVEL\""},
      {"{\"version\":1,\"entries\":{\"LEVEL\":{\"int\":\"2\"}}}", "not an int"},
      {"{\"version\":1,\"entries\":{\"LEVEL\":{\"int\":2.5}}}", "not an int"},
      {"{\"version\":1,\"entries\":{\"LEVEL\":{\"int\":3000000000}}}", "not an int"},
      {"{\"version\":1,\"entries\":{\"VOLUME\":{\"float\":1e300}}}", "not a float"},
      // Beyond double range: the parser throws something other than a syntax error.
      {"{\"version\":1,\"entries\":{\"VOLUME\":{\"float\":1e400}}}", "not JSON: number"},
      {"{\"version\":1,\"entries\":{\"VOLUME\":{\"float\":\"loud\"}}}", "not a float"},
      {"{\"version\":1,\"entries\":{\"NAME\":{\"string\":5}}}", "not a string"},
      {"{\"version\":1,\"entries\":{\"ON\":{\"bool\":true}}}", "unknown type \"bool\""},
      {"{\"version\":1,\"entries\":{\"X\":{\"int\":1,\"float\":2}}}", "exactly one"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.text);
    WriteText(File(), c.text);
    LogCapture log;
    Prefs prefs(File());

    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.ContainsError(File().string()));
    EXPECT_TRUE(log.ContainsError(c.reason)) << log.Errors()[0];
    EXPECT_FALSE(prefs.HasKey("LEVEL"));

    // Each damaged file keeps its own copy; none overwrites an earlier one.
    const fs::path aside =
        File().string() + ".corrupt" + (i == 0 ? "" : "." + std::to_string(i));
    EXPECT_TRUE(log.ContainsError(aside.string()));
    EXPECT_EQ(ReadText(aside), c.text);
    EXPECT_FALSE(fs::exists(File()));

    prefs.SetInt("LEVEL", 1);
    EXPECT_EQ(Prefs(File()).GetInt("LEVEL"), 1);
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

TEST_F(PrefsTest, UnusableLocationKeepsWorkingInMemoryWithOneError) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> prepare;
  };
  const Case cases[] = {
      {"folder under a plain file",
       [](const fs::path& dir) {
         WriteText(dir / "blocker", "x");
         return dir / "blocker" / "sub" / "prefs.json";
       }},
      {"file name taken by a folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "taken" / "prefs.json");
         return dir / "taken" / "prefs.json";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = c.prepare(dir_);
    LogCapture log;
    Prefs prefs(file);
    for (int level = 1; level <= 5; ++level) prefs.SetInt("LEVEL", level);
    prefs.SetString("NAME", "Kim");
    EXPECT_FALSE(prefs.Save());

    EXPECT_EQ(prefs.GetInt("LEVEL"), 5);
    EXPECT_EQ(prefs.GetString("NAME"), "Kim");
    EXPECT_FALSE(prefs.Persists());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.ContainsError(file.string()));
  }
}

TEST_F(PrefsTest, InMemoryStoreNeverTouchesTheDisk) {
  const fs::path cwd = fs::current_path();
  fs::current_path(dir_);
  {
    Prefs prefs = Prefs::InMemory();
    prefs.SetInt("LEVEL", 3);
    prefs.SetFloat("VOLUME", 0.25f);
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(prefs.GetInt("LEVEL"), 3);
    EXPECT_EQ(prefs.GetFloat("VOLUME"), 0.25f);
    EXPECT_FALSE(prefs.Persists());
    EXPECT_TRUE(prefs.File().empty());
  }
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(PrefsTest, MovedFromStoreStopsWriting) {
  Prefs first(File());
  first.SetInt("LEVEL", 1);
  Prefs second = std::move(first);
  second.SetInt("LEVEL", 2);
  first.SetInt("LEVEL", 99);  // NOLINT(bugprone-use-after-move): what the test is about
  EXPECT_EQ(Prefs(File()).GetInt("LEVEL"), 2);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrefsDataDirTest, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data", "/home/kim", "/data/shardkeep"},
      {nullptr, "/home/kim", "/home/kim/.local/share/shardkeep"},
      {"", "/home/kim", "/home/kim/.local/share/shardkeep"},
      {"relative/dir", "/home/kim", "/home/kim/.local/share/shardkeep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(Prefs::DefaultDataDir(), fs::path(c.expected));
    EXPECT_EQ(Prefs::DefaultFile(), fs::path(c.expected) / "prefs.json");
  }
}

}  // namespace
}  // namespace host
