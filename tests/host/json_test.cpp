/*
 * Checks JSON at two levels: text parsed into Json values and dumped again, and records built from
 * those values through FieldReader. The sample records nest as WaveSet, Wave and EnemyEntry, each
 * with a static FromJson, and the path to a field grows as reading goes down. Failures arrive as
 * AssetError with a file, a field path and a problem, which a table of broken documents checks
 * part by part. The later tests cover the exact dumped text, access to values and the position
 * given for syntax errors.
 */
#include "host/json.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace host {
namespace {

enum class EnemyKind { Walker, Runner, Brute };

struct EnemyEntry {
  EnemyKind kind = EnemyKind::Walker;
  float percent = 0;
  int count = 0;

  // Runs for each item of an enemies array. Kind and percent have no default, so leaving one out
  // is an error. Count becomes 1 only when the field is absent; a null there is still an error.
  static EnemyEntry FromJson(const FieldReader& in) {
    EnemyEntry e;
    // The order of these pairs is also the order in which the error message lists the allowed
    // names.
    e.kind = in.GetOneOf<EnemyKind>("kind", {{"walker", EnemyKind::Walker},
                                             {"runner", EnemyKind::Runner},
                                             {"brute", EnemyKind::Brute}});
    e.percent = in.Get<float>("percent");
    e.count = in.Get("count", 1);
    return e;
  }
};

struct Wave {
  double delay = 0;
  Color tint;
  std::vector<EnemyEntry> enemies;

  static Wave FromJson(const FieldReader& in) {
    Wave w;
    w.delay = in.Get("delay", 0.0);
    // A rule that the type alone cannot express. Raising it through the reader puts the full path
    // in front, such as waves[0].delay.
    if (w.delay < 0) in.Fail("delay", "must not be negative");
    w.tint = in.Get("tint", Color{});
    w.enemies = in.Get<std::vector<EnemyEntry>>("enemies");
    return w;
  }
};

// Mixes text, a vector, a flag, arrays, a map and nested records, so one document can try them
// together. Name, spawn and waves are required; the other fields have defaults.
struct WaveSet {
  std::string name;
  std::string music;
  Vec3 spawn{};
  bool looping = false;
  std::vector<int> rewards;
  std::map<std::string, float> curves;
  std::vector<Wave> waves;

  // The first field that fails throws and ends the reading, so a document with two faults reports
  // the one read earlier. Each bad case therefore breaks just one place.
  static WaveSet FromJson(const FieldReader& in) {
    WaveSet s;
    s.name = in.Get<std::string>("name");
    s.music = in.Get("music", "calm");
    s.spawn = in.Get<Vec3>("spawn");
    s.looping = in.Get("looping", false);
    s.rewards = in.Get("rewards", std::vector<int>{});
    s.curves = in.Get("curves", std::map<std::string, float>{});
    s.waves = in.Get<std::vector<Wave>>("waves");
    return s;
  }
};

const char* const kFile = "assets/waves/map1.json";

WaveSet ReadWaveSet(const std::string& text) {
  // The path is given twice because the parser names it in syntax errors and the reader names it
  // in field errors.
  return ReadRecord<WaveSet>(ParseJson(text, kFile), kFile);
}

TEST(JsonRecordTest, ReadsNestedRecordsArraysAndDefaults) {
  const WaveSet set = ReadWaveSet(R"({
    "name": "Meadow",
    "spawn": [1, 2.5, -3],
    "looping": true,
    "rewards": [10, 20, 3.0],
    "curves": {"speed": 1.5, "size": 2},
    "comment": "extra fields are fine",
    "waves": [
      {"delay": 4, "tint": [1, 0.5, 0],
       "enemies": [{"kind": "walker", "percent": 60, "count": 5},
                   {"kind": "brute", "percent": 40}]},
      {"tint": [0, 0, 1, 0.25], "enemies": []}
    ]
  })");

  EXPECT_EQ(set.name, "Meadow");
  EXPECT_EQ(set.music, "calm");
  EXPECT_EQ(set.spawn, Vec3(1, 2.5f, -3));
  EXPECT_TRUE(set.looping);
  // The 3.0 in the file reads as the integer 3, since it has no fraction.
  EXPECT_EQ(set.rewards, (std::vector<int>{10, 20, 3}));
  EXPECT_EQ(set.curves, (std::map<std::string, float>{{"size", 2.f}, {"speed", 1.5f}}));
  ASSERT_EQ(set.waves.size(), 2u);

  const Wave& first = set.waves[0];
  EXPECT_DOUBLE_EQ(first.delay, 4.0);
  // Three channels in the file leave alpha at 1; the second wave gives a fourth and keeps its own
  // 0.25.
  EXPECT_EQ(first.tint, (Color{1, 0.5f, 0, 1}));
  ASSERT_EQ(first.enemies.size(), 2u);
  EXPECT_EQ(first.enemies[0].kind, EnemyKind::Walker);
  EXPECT_FLOAT_EQ(first.enemies[0].percent, 60);
  EXPECT_EQ(first.enemies[0].count, 5);
  EXPECT_EQ(first.enemies[1].kind, EnemyKind::Brute);
  // The brute has no count in the file, so it gets the default.
  EXPECT_EQ(first.enemies[1].count, 1);

  EXPECT_DOUBLE_EQ(set.waves[1].delay, 0.0);
  EXPECT_EQ(set.waves[1].tint, (Color{0, 0, 1, 0.25f}));
  EXPECT_TRUE(set.waves[1].enemies.empty());
}

struct BadInput {
  // Describes the case and also becomes its test name. All four members point into the strings of
  // kCases and own nothing.
  const char* what;
  const char* json;
  // Expected path, empty when the top level of the document is itself at fault.
  const char* field;
  // Needs to be only a part of the message, so a case can pin down as much of the wording as it
  // wants to.
  const char* problem;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failing case would be shown as
// raw bytes.
void PrintTo(const BadInput& c, std::ostream* out) { *out << c.what; }

// Valid except for the part each case replaces; keeps the cases short.
std::string Document(const std::string& waves, const std::string& extra = {}) {
  // The extra text lands in the middle of the object, so it has to bring its own trailing comma;
  // when it is empty, the document is still valid.
  return R"({"name": "Meadow", "spawn": [0, 0, 0], )" + extra + R"("waves": )" + waves + "}";
}

class JsonBadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(JsonBadInputTest, ErrorNamesFileAndField) {
  const BadInput& c = GetParam();
  // Written out as try and catch because the checks need the parts of the error, not only its
  // type.
  try {
    ReadWaveSet(c.json);
    FAIL() << c.what << ": no error raised";
  } catch (const AssetError& error) {
    EXPECT_EQ(error.File(), kFile);
    EXPECT_EQ(error.Field(), c.field);
    const std::string message = error.what();
    // A field error reads as file, path and problem with a colon and a space between them. With an
    // empty path that part drops out, leaving no stray colon.
    const std::string where =
        std::string(kFile) + ": " + (*c.field ? std::string(c.field) + ": " : "");
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(message.rfind(where, 0), 0u) << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
  }
}

std::string WaveWithEnemy(const std::string& enemy) {
  // One wave holding one enemy, so the expected path in these cases begins with
  // waves[0].enemies[0].
  return R"([{"enemies": [)" + enemy + "]}]";
}

// The columns are case name, document, expected path and expected part of the message. They are
// std::string because many documents are put together by the helpers above. The numbers sit past a
// limit on purpose: 3000000000 is more than a 32-bit int holds, and 1e40 is beyond the largest
// float, about 3.4e38.
const std::string kCases[][4] = {
    {"missing name", R"({"spawn": [0,0,0], "waves": []})", "name", "missing required field"},
    {"name not a string", R"({"name": 5, "spawn": [0,0,0], "waves": []})", "name",
     "expected a string, got 5"},
    {"top level is an array", "[1, 2]", "", "expected an object, got an array"},
    {"waves is an object", Document("{}"), "waves", "expected an array, got an object"},
    {"wave is not an object", Document(R"([{"enemies": []}, 7])"), "waves[1]",
     "expected an object, got 7"},
    {"deep percent is text",
     Document(R"([{"enemies": []}, {"enemies": []},
                 {"enemies": [{"kind": "runner", "percent": "ten"}]}])"),
     "waves[2].enemies[0].percent", "expected a number, got a string"},
    {"missing percent", Document(WaveWithEnemy(R"({"kind": "walker"})")),
     "waves[0].enemies[0].percent", "missing required field"},
    {"fractional count",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1, "count": 1.5})")),
     "waves[0].enemies[0].count", "expected an integer, got 1.5"},
    {"count too large",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1, "count": 3000000000})")),
     "waves[0].enemies[0].count", "expected an integer from -2147483648 to 2147483647"},
    {"count too small",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1, "count": -3000000000})")),
     "waves[0].enemies[0].count", "expected an integer from"},
    {"count is a boolean",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1, "count": true})")),
     "waves[0].enemies[0].count", "expected an integer, got true"},
    {"present optional with wrong type is not replaced by its default",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1, "count": null})")),
     "waves[0].enemies[0].count", "expected an integer, got null"},
    {"unknown enemy kind", Document(WaveWithEnemy(R"({"kind": "flyer", "percent": 1})")),
     "waves[0].enemies[0].kind", R"(expected one of "walker", "runner", "brute"; got "flyer")"},
    {"percent beyond float range",
     Document(WaveWithEnemy(R"({"kind": "walker", "percent": 1e40})")),
     "waves[0].enemies[0].percent", "expected a number within float range"},
    {"record's own check", Document(R"([{"delay": -1, "enemies": []}])"), "waves[0].delay",
     "must not be negative"},
    {"spawn too short", R"({"name": "x", "spawn": [1, 2], "waves": []})", "spawn",
     "expected [x, y, z], an array of 3 numbers, got an array"},
    {"spawn is text", R"({"name": "x", "spawn": "origin", "waves": []})", "spawn",
     "expected [x, y, z]"},
    {"spawn item is text", R"({"name": "x", "spawn": [1, "2", 3], "waves": []})", "spawn[1]",
     "expected a number, got a string"},
    {"tint channel above 1", Document(R"([{"tint": [1, 0, 2], "enemies": []}])"),
     "waves[0].tint[2]", "expected a number from 0 to 1, got 2"},
    {"tint channel below 0", Document(R"([{"tint": [0, -0.5, 0], "enemies": []}])"),
     "waves[0].tint[1]", "from 0 to 1"},
    {"tint with five channels", Document(R"([{"tint": [0, 0, 0, 0, 0], "enemies": []}])"),
     "waves[0].tint", "expected [r, g, b] or [r, g, b, a]"},
    {"looping as text", Document("[]", R"("looping": "yes", )"), "looping",
     "expected true or false, got a string"},
    {"reward not an integer", Document("[]", R"("rewards": [1, "x"], )"), "rewards[1]",
     "expected an integer, got a string"},
    {"rewards not an array", Document("[]", R"("rewards": 5, )"), "rewards",
     "expected an array, got 5"},
    {"curve value is text", Document("[]", R"("curves": {"speed": "fast"}, )"), "curves.speed",
     "expected a number"},
};

// Hands out pointers, not copies, which stay valid because kCases is a constant that lives as long
// as the program.
std::vector<BadInput> BadInputs() {
  std::vector<BadInput> out;
  for (const auto& c : kCases)
    out.push_back({c[0].c_str(), c[1].c_str(), c[2].c_str(), c[3].c_str()});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonBadInputTest, testing::ValuesIn(BadInputs()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "record's own check" becomes record_s_own_check. Names have to stay
                           // distinct after this replacement, since duplicates are refused.
                           std::string name;
                           // The cast in the loop is needed because isalnum is undefined for
                           // negative values, which a plain char can hold.
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(FieldReaderTest, NestedReadersCarryTheirPath) {
  const Json doc = ParseJson(R"({"hero": {"stats": {"speed": 3}},
                                 "spots": [{"at": [1, 0, 2]}, {"at": [4, 0, 5]}, 3]})",
                             kFile);
  const FieldReader root(doc, kFile);
  EXPECT_TRUE(root.Has("hero"));
  EXPECT_FALSE(root.Has("villain"));

  // Each step down adds its name to the path, which gives hero.stats after two steps.
  const FieldReader stats = root.Object("hero").Object("stats");
  EXPECT_EQ(stats.Path(), "hero.stats");
  EXPECT_EQ(stats.File(), kFile);
  EXPECT_EQ(stats.Get<int>("speed"), 3);
  try {
    // An empty field name blames the object the reader stands on, so the path ends at hero.stats
    // with no dot after it.
    stats.Fail("", "is incomplete");
    FAIL();
  } catch (const AssetError& error) {
    EXPECT_STREQ(error.what(), "assets/waves/map1.json: hero.stats: is incomplete");
  }

  try {
    // The items are checked while the list is being built, so the bare 3 at index 2 is refused
    // before the caller gets any reader.
    root.Objects("spots");
    FAIL() << "a number among the spots must be refused";
  } catch (const AssetError& error) {
    EXPECT_EQ(error.Field(), "spots[2]");
  }
  try {
    root.Object("villain");
    FAIL();
  } catch (const AssetError& error) {
    EXPECT_EQ(error.Field(), "villain");
    EXPECT_EQ(error.Problem(), "missing required field");
  }
  try {
    // The field exists but is of the wrong kind, which is reported differently from the missing
    // villain above.
    root.Object("spots");
    FAIL();
  } catch (const AssetError& error) {
    EXPECT_EQ(error.Field(), "spots");
    EXPECT_EQ(error.Problem(), "expected an object, got an array");
  }
}

TEST(FieldReaderTest, ObjectsListsEachItemWithItsIndex) {
  const Json doc = ParseJson(R"({"spots": [{"at": [1, 0, 2]}, {"at": [4, 0, 5]}]})", kFile);
  // The root reader is a temporary that ends with this statement, while the item readers are used
  // further on.
  const auto spots = FieldReader(doc, kFile).Objects("spots");
  ASSERT_EQ(spots.size(), 2u);
  EXPECT_EQ(spots[1].Path(), "spots[1]");
  EXPECT_EQ(spots[1].Get<Vec3>("at"), Vec3(4, 0, 5));
  EXPECT_EQ(spots[0].FieldPath("at"), "spots[0].at");
}

TEST(FieldReaderTest, IntegersAcceptWholeNumbersWrittenAsDecimals) {
  // 1e3 is written as a float but is whole, so it reads as 1000. The values of c and d are the two
  // ends of the 32-bit int range.
  const Json doc = ParseJson(R"({"a": 3.0, "b": 1e3, "c": -2147483648, "d": 2147483647})", kFile);
  const FieldReader in(doc, kFile);
  EXPECT_EQ(in.Get<int>("a"), 3);
  EXPECT_EQ(in.Get<int>("b"), 1000);
  // Written as a subtraction because 2147483648 by itself does not fit an int.
  EXPECT_EQ(in.Get<int>("c"), -2147483647 - 1);
  EXPECT_EQ(in.Get<int>("d"), 2147483647);
}

// Text as it is written today: traces and preference files are compared byte for byte, and
// saved files must read back.
TEST(JsonTextTest, DumpsParsedTextAsBefore) {
  struct Case {
    const char* what;
    const char* text;
    const char* compact;
  };
  // Whole numbers and floats stay apart, so 3 and 3.0 dump differently. 18446744073709551615 is
  // the largest unsigned 64-bit value and -9223372036854775808 the smallest signed one; both are
  // kept exactly, while one step further out becomes a float and loses digits.
  const Case cases[] = {
      {"whole numbers stay whole, floats keep a point or an exponent",
       R"({"int":3,"float":3.0,"neg":-7,"negzero":-0.0,"tenth":0.1,"small":1e-5,"big":1.5e300,
           "e":1E2,"whole":1e15,"third":0.3333333333333333})",
       R"({"big":1.5e+300,"e":100.0,"float":3.0,"int":3,"neg":-7,"negzero":-0.0,"small":1e-05,)"
       R"("tenth":0.1,"third":0.3333333333333333,"whole":1e+15})"},
      {"integers beyond 64 bits become floats",
       "[18446744073709551615,-9223372036854775808,18446744073709551616,-9223372036854775809]",
       "[18446744073709551615,-9223372036854775808,1.8446744073709552e+19,-9.223372036854776e+18]"},
      {"escapes: unicode written out, control characters kept escaped",
       R"(["\u00e9\u20ac","\ud83d\ude00","tab\tnew\nline","\u0001\u001f","q\"b\\s/","\b\f\r"])",
       "[\"\xC3\xA9\xE2\x82\xAC\",\"\xF0\x9F\x98\x80\",\"tab\\tnew\\nline\",\"\\u0001\\u001f\","
       "\"q\\\"b\\\\s/\",\"\\b\\f\\r\"]"},
      {"fields sorted by name at every depth",
       R"({"b":{"z":1,"a":[{"y":2,"x":3}],"m":{}},"a":null,"B":[],"":true,"a2":false})",
       R"({"":true,"B":[],"a":null,"a2":false,"b":{"a":[{"x":3,"y":2}],"m":{},"z":1}})"},
      {"a repeated name keeps the later value", R"({"a":1,"a":2})", R"({"a":2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json parsed = ParseJson(c.text, kFile);
    EXPECT_EQ(parsed.Dump(), c.compact);
    // The dump has to lose nothing: parsing it again gives an equal value, floats included,
    // because enough digits are written to restore them.
    EXPECT_EQ(ParseJson(parsed.Dump(), kFile), parsed);
  }
}

TEST(JsonTextTest, IndentedDumpPutsEachItemOnItsLine) {
  const Json parsed = ParseJson(R"({"b":{"list":[{"x":3}],"none":{},"empty":[]},"a":1.5})", kFile);
  // The text names list, none and empty in that order and the dump sorts them. Empty containers
  // stay closed on the line of their name.
  EXPECT_EQ(parsed.Dump(2), R"({
  "a": 1.5,
  "b": {
    "empty": [],
    "list": [
      {
        "x": 3
      }
    ],
    "none": {}
  }
})");
}

TEST(JsonTextTest, BuiltValuesDumpLikeParsedOnes) {
  Json entries = Json::Object{};
  // The float is widened to a double, so the dump shows 0.10000000149011612 and not 0.1.
  entries["k"] = {{"float", 0.1f}};
  entries["u"] = 2u;
  // Braces holding pairs of a name and a value build an object; the braces after "list" hold plain
  // values and build an array.
  const Json built = {{"version", 1}, {"entries", entries}, {"list", {1, 2.5, "x", nullptr}}};
  const char* text =
      R"({"entries":{"k":{"float":0.10000000149011612},"u":2},"list":[1,2.5,"x",null],"version":1})";
  EXPECT_EQ(built.Dump(), text);
  EXPECT_EQ(built, ParseJson(text, kFile));
  // Numbers are equal by value whatever their kind; strings are not numbers.
  EXPECT_EQ(Json(2u), Json(2));
  EXPECT_EQ(Json(2), Json(2.0));
  // Both have the same 64 bits, so comparing them after a cast would call them equal; the sign has
  // to count.
  EXPECT_NE(Json(-1), Json(std::uint64_t{18446744073709551615u}));
  EXPECT_NE(Json("2"), Json(2));
  // JSON has no way to write NaN, so it turns into null.
  EXPECT_EQ(Json(std::nan("")).Dump(), "null");
  EXPECT_EQ(Json(std::vector<int>{1, 2}).Dump(), "[1,2]");
}

TEST(JsonTextTest, TextThatIsNotUtf8IsRefusedOrReplaced) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The byte FF never occurs in valid UTF-8.
  const Json bad(std::string("a\xFF" "b"));
  EXPECT_THROW(bad.Dump(), JsonError);
  // The three expected bytes are the UTF-8 form of U+FFFD, the replacement character; the -1 keeps
  // the dump compact.
  EXPECT_EQ(bad.Dump(-1, Json::BadText::Replace), "\"a\xEF\xBF\xBD" "b\"");
  // C3 opens a two-byte character, so ending the text there leaves it cut short, and that is
  // replaced too.
  EXPECT_EQ(Json(std::string("ab\xC3")).Dump(-1, Json::BadText::Replace),
            "\"ab\xEF\xBF\xBD\"");
}

TEST(JsonValueTest, MisreadValuesThrowAndWritingGrowsContainers) {
  const Json doc = ParseJson(R"({"a": [1, "two"]})", kFile);
  // This document is const, so indexing cannot create the field and throws. Find asks without an
  // exception and gives null both for a missing name and for a value that is not an object.
  EXPECT_THROW(doc["b"], JsonError);
  EXPECT_THROW(doc["a"][2], JsonError);
  EXPECT_THROW(doc["a"][1].AsDouble(), JsonError);
  EXPECT_THROW(doc["a"].AsObject(), JsonError);
  EXPECT_EQ(doc.Find("b"), nullptr);
  EXPECT_EQ(doc["a"].Find("b"), nullptr);

  Json grown;
  // A null value becomes an object when indexed by name, and the new null under "list" becomes an
  // array when indexed by number. Writing at index 2 fills 0 and 1 with null.
  grown["list"][2] = true;
  grown["list"].PushBack("end");
  grown["gone"] = 1;
  EXPECT_TRUE(grown.Erase("gone"));
  EXPECT_FALSE(grown.Erase("gone"));
  EXPECT_EQ(grown.Dump(), R"({"list":[null,null,true,"end"]})");
}

TEST(JsonValueTest, DeeplyNestedDocumentsParseAndGoAway) {
  // Deep enough that parsing or freeing with one nested call per level could run out of stack.
  constexpr int kDepth = 20000;
  const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
  {
    // Lives in a block of its own so that its destruction is part of the test.
    const Json deep = ParseJson(text, kFile);
    EXPECT_TRUE(deep.IsArray());
  }
  const std::string objects = [&] {
    std::string out;
    for (int i = 0; i < kDepth; ++i) out += R"({"a":)";
    return out + "1" + std::string(kDepth, '}');
  }();
  Json deep = ParseJson(objects, kFile);
  // Assignment has to free the 20000 old levels as well, which is another route than the
  // destructor above.
  deep = Json();
  EXPECT_TRUE(deep.IsNull());
}

TEST(JsonParseTest, SyntaxErrorNamesFileLineAndColumn) {
  struct Case {
    const char* text;
    const char* position;
  };
  const Case cases[] = {
      {"{\n  \"a\": 1,\n  \"b\": x\n}", "line 3, column 8: "},
      {"{\"a\": 1,\n \"b\": [1, 2,]\n}", "line 2, column 13: "},
      // Columns count characters: "é" is two bytes but one column.
      {"{\"name\": \"\xC3\xA9t\xC3\xA9\", oops}", "line 1, column 17: "},
      {"{\"a\": 1,\n", "line 2, column 1: "},
      {"", "line 1, column 1: "},
      // Beyond double range: the parser names the number but not where it stands.
      {"{\"s\": \"1e999\",\n \"a\": [2, 1e999]}", "line 2, column 11: number overflow"},
  };
  for (const Case& c : cases) {
    try {
      ParseJson(c.text, "assets/maps/map2.json");
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const AssetError& error) {
      EXPECT_EQ(error.File(), "assets/maps/map2.json");
      // A syntax error belongs to no field, so the path stays empty and the position goes into the
      // message.
      EXPECT_EQ(error.Field(), "");
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(std::string("assets/maps/map2.json: ") + c.position, 0), 0u)
          << message;
      // The library's own position prefix is not repeated.
      EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace host
