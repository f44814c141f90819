#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/assets.h"
#include "host/json.h"

namespace testing_support {

// What a load was refused for, or that it went through.
struct Refusal {
  bool refused = false;
  std::string file;
  std::string field;
  std::string problem;
  std::string message;  // the whole text a designer reads
};

inline Refusal RefusalOf(const std::function<void()>& load) {
  try {
    load();
    return {};
  } catch (const host::AssetError& error) {
    return {true, error.File(), error.Field(), error.Problem(), error.what()};
  }
}

// "loaded" when `load` goes through, else the field its error names; the error must name `file`
// of `assets`.
inline std::string BlamedField(const host::Assets& assets, const std::function<void()>& load,
                               const std::string& file) {
  const Refusal refusal = RefusalOf(load);
  if (!refusal.refused) return "loaded";
  EXPECT_EQ(refusal.file, assets.DisplayName(file)) << refusal.message;
  return refusal.field;
}

// "loaded" when `load` goes through, else "<file>: <field>" with the file as it stands in the
// asset folder of `assets` ("ui/home.json: home.play").
inline std::string BlamedFileAndField(const host::Assets& assets,
                                      const std::function<void()>& load) {
  const Refusal refusal = RefusalOf(load);
  if (!refusal.refused) return "loaded";
  const std::string folder = assets.DisplayName("");
  std::string file = refusal.file;
  if (file.rfind(folder, 0) == 0) file = file.substr(folder.size() + 1);
  return file + ": " + refusal.field;
}

// Expects `load` to be refused with an error that names `file` of `assets` and `field`.
inline void ExpectRefused(const host::Assets& assets, const std::function<void()>& load,
                          const std::string& file, const std::string& field) {
  EXPECT_EQ(BlamedField(assets, load, file), field);
}

// A good file spoilt one way, and what its load must blame ("loaded" for none).
struct Spoilt {
  const char* what;
  std::function<void(host::Json&)> spoil;
  std::string blamed;
};

// Spoils a copy of `good` for each case; `blamed` writes it where the load reads it and says what
// the load blames.
inline void ExpectEachBlamed(const host::Json& good, const std::vector<Spoilt>& cases,
                             const std::function<std::string(const host::Json&)>& blamed) {
  for (const Spoilt& c : cases) {
    SCOPED_TRACE(c.what);
    host::Json spoilt = good;
    c.spoil(spoilt);
    EXPECT_EQ(blamed(spoilt), c.blamed);
  }
}

// One field of a good record set to another value (null takes it away), and a part of the message
// reading it must give.
struct ChangedField {
  std::string field;
  host::Json value;
  std::string message;
};

// Reading `good` from `file` with the change made must be refused on that field, with the message.
template <class Record>
void ExpectRecordRefused(const host::Json& good, const std::string& file,
                         const ChangedField& change) {
  SCOPED_TRACE(change.message);
  host::Json broken = good;
  if (change.value.IsNull())
    broken.Erase(change.field);
  else
    broken[change.field] = change.value;
  const Refusal refusal = RefusalOf([&] { host::ReadRecord<Record>(broken, file); });
  ASSERT_TRUE(refusal.refused) << "accepted";
  EXPECT_NE(refusal.message.find(change.message), std::string::npos) << refusal.message;
  EXPECT_EQ(refusal.field, change.field) << refusal.message;
}

}  // namespace testing_support
