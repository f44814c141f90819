#pragma once

// JSON values for data assets, preferences, traces and scripts, and typed reading of designer
// records from them. Every wrong or missing field names the file and the field's path, e.g.
// "assets/waves/map1.json: waves[2].enemies[0].percent: expected a number, got a string".
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/math.h"

namespace host {

// Misuse of a Json value by code: reading it as a type it does not hold, or a missing key or
// index through a const accessor, or dumping text that is not UTF-8.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One JSON value: null, true/false, a number, a string, an array, or an object whose fields
// are kept sorted by name (so dumped text has a stable key order). Whole numbers keep whether
// they were signed or unsigned, and stay apart from floating ones, so 3 and 3.0 dump as written.
class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::map<std::string, Json, std::less<>>;
  enum class Kind { Null, Bool, Int, Unsigned, Float, String, Array, Object };

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Json(T value) {
    if constexpr (std::is_signed_v<T>) {
      value_ = static_cast<std::int64_t>(value);
    } else {
      value_ = static_cast<std::uint64_t>(value);
    }
  }
  template <std::floating_point T>
  Json(T value) : value_(static_cast<double>(value)) {}
  Json(const char* text) : value_(std::string(text)) {}
  Json(std::string text) : value_(std::move(text)) {}
  Json(std::string_view text) : value_(std::string(text)) {}
  Json(Array items) : value_(std::move(items)) {}
  Json(Object fields) : value_(std::move(fields)) {}
  template <class T>
    requires(!std::same_as<T, Json> && std::constructible_from<Json, const T&>)
  Json(const std::vector<T>& items) : value_(Array(items.begin(), items.end())) {}
  // An object when every item is a [name, value] pair ({{"int", 2}}), an array otherwise
  // ({1, 2, 3}).
  Json(std::initializer_list<Json> items);

  Json(const Json&) = default;
  Json(Json&&) noexcept = default;
  Json& operator=(const Json&) = default;
  Json& operator=(Json&&) noexcept = default;
  // Takes nested values apart without recursion, so a deeply nested document cannot overflow
  // the stack.
  ~Json();

  Kind GetKind() const { return static_cast<Kind>(value_.index()); }
  bool IsNull() const { return GetKind() == Kind::Null; }
  bool IsBool() const { return GetKind() == Kind::Bool; }
  // Whole numbers, signed or unsigned.
  bool IsInteger() const { return GetKind() == Kind::Int || GetKind() == Kind::Unsigned; }
  // Whole numbers without a sign, as the parser gives 0 and above.
  bool IsUnsigned() const { return GetKind() == Kind::Unsigned; }
  bool IsFloat() const { return GetKind() == Kind::Float; }
  bool IsNumber() const { return IsInteger() || IsFloat(); }
  bool IsString() const { return GetKind() == Kind::String; }
  bool IsArray() const { return GetKind() == Kind::Array; }
  bool IsObject() const { return GetKind() == Kind::Object; }

  // Reading a value as a type it does not hold throws JsonError. Numbers read as any number
  // type (a float as an integer drops its fraction, as a cast does).
  bool AsBool() const;
  std::int64_t AsInt() const;
  std::uint64_t AsUnsigned() const;
  double AsDouble() const;
  const std::string& AsString() const;
  const Array& AsArray() const;
  Array& AsArray();
  const Object& AsObject() const;
  Object& AsObject();

  // Items of an array or fields of an object; 0 for anything else.
  std::size_t Size() const;
  // The field `name` of an object; null when absent or when this is not an object.
  const Json* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }

  // Const access throws JsonError for a missing field or item.
  const Json& operator[](std::string_view name) const;
  const Json& operator[](std::size_t index) const;
  // Writing access makes a null into an object (or array) and adds the field (or nulls up to
  // the index) when missing.
  Json& operator[](std::string_view name);
  Json& operator[](std::size_t index);
  // Appends to an array; a null becomes one.
  void PushBack(Json item);
  // Removes the field; false when it was not there.
  bool Erase(std::string_view name);

  // How text that is not UTF-8 is dumped.
  enum class BadText { Throw, Replace };
  // Compact with a negative indent ({"a":[1,2]}), else one item per line indented by `indent`
  // spaces. Floats print with enough digits to read back the same double, always with a "." or
  // an exponent (1.0, 1e+20); not-a-number and infinity print as null.
  std::string Dump(int indent = -1, BadText badText = BadText::Throw) const;

  // Numbers compare by value across their kinds (2 == 2u == 2.0).
  friend bool operator==(const Json& a, const Json& b);

 private:
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array,
               Object>
      value_;
};

// A broken asset. `Field()` is the dotted path with indices ("waves[2].percent"), empty when the
// problem is the file as a whole (missing, unreadable, bad syntax). what() reads
// "file: field: problem", or "file: problem" without a field.
class AssetError : public std::runtime_error {
 public:
  AssetError(std::string file, std::string field, std::string problem);

  const std::string& File() const { return file_; }
  const std::string& Field() const { return field_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string file_;
  std::string field_;
  std::string problem_;
};

// Parses JSON text. Bad syntax throws an AssetError naming `file` with "line L, column C: ..."
// as its problem (column counts characters, not bytes).
Json ParseJson(std::string_view text, std::string_view file);

// Parses JSON text without throwing: empty on bad syntax or a number beyond double range, with
// what is wrong in `problem` when given ("parse error at line 1, column 5: ...").
std::optional<Json> TryParseJson(std::string_view text, std::string* problem = nullptr);

class FieldReader;

// A designer record: a type with `static T FromJson(const FieldReader& in)`. Such types can be
// read with `Get<T>`, `Get<std::vector<T>>`, `ReadRecord<T>` and `Assets::Load<T>`.
template <class T>
concept JsonRecord = requires(const FieldReader& in) {
  { T::FromJson(in) } -> std::same_as<T>;
};

namespace json_detail {

template <class T>
struct Tag {};

// Where a value sits, for the error message.
struct Where {
  const std::string& file;
  std::string path;
};

std::string ChildPath(std::string_view path, std::string_view name);
std::string IndexPath(std::string_view path, std::size_t index);
// "a string", "an array", "1.5"...: what was found instead of what was expected.
std::string Describe(const Json& value);
[[noreturn]] void Fail(const Where& where, std::string problem);
[[noreturn]] void FailExpected(const Where& where, std::string_view expected, const Json& found);

int Read(const Json& value, const Where& where, Tag<int>);
float Read(const Json& value, const Where& where, Tag<float>);
double Read(const Json& value, const Where& where, Tag<double>);
bool Read(const Json& value, const Where& where, Tag<bool>);
std::string Read(const Json& value, const Where& where, Tag<std::string>);
Vec2 Read(const Json& value, const Where& where, Tag<Vec2>);
Vec3 Read(const Json& value, const Where& where, Tag<Vec3>);
Color Read(const Json& value, const Where& where, Tag<Color>);

template <class T>
std::vector<T> Read(const Json& value, const Where& where, Tag<std::vector<T>>) {
  if (!value.IsArray()) FailExpected(where, "an array", value);
  std::vector<T> out;
  out.reserve(value.Size());
  for (std::size_t i = 0; i < value.Size(); ++i)
    out.push_back(Read(value[i], Where{where.file, IndexPath(where.path, i)}, Tag<T>{}));
  return out;
}

// A JSON object used as a table keyed by name ("curves": {"speed": ..., "size": ...}).
template <class T>
std::map<std::string, T> Read(const Json& value, const Where& where,
                              Tag<std::map<std::string, T>>) {
  if (!value.IsObject()) FailExpected(where, "an object", value);
  std::map<std::string, T> out;
  for (const auto& [key, item] : value.AsObject())
    out.emplace(key, Read(item, Where{where.file, ChildPath(where.path, key)}, Tag<T>{}));
  return out;
}

template <JsonRecord T>
T Read(const Json& value, const Where& where, Tag<T>);

}  // namespace json_detail

// Reads the fields of one JSON object by name. It knows its file and its path inside the file so
// every error it raises (AssetError) says where the bad value is. Unknown fields are ignored.
// The reader points into the JSON value it was made from, which must outlive it.
class FieldReader {
 public:
  // Throws AssetError unless `object` is a JSON object. `path` is empty for the top level.
  FieldReader(const Json& object, std::string file, std::string path = {});

  const std::string& File() const { return file_; }
  const std::string& Path() const { return path_; }
  const Json& Value() const { return *object_; }

  bool Has(std::string_view name) const;

  // Required field: missing or of the wrong type throws.
  template <class T>
  T Get(std::string_view name) const {
    const Json* value = Find(name);
    if (!value) Fail(name, "missing required field");
    return json_detail::Read(*value, json_detail::Where{file_, FieldPath(name)},
                             json_detail::Tag<T>{});
  }

  // Optional field: missing gives `fallback`; present but of the wrong type still throws, so a
  // typo in a value is never silently replaced by the default.
  template <class T>
  T Get(std::string_view name, T fallback) const {
    const Json* value = Find(name);
    if (!value) return fallback;
    return json_detail::Read(*value, json_detail::Where{file_, FieldPath(name)},
                             json_detail::Tag<T>{});
  }
  std::string Get(std::string_view name, const char* fallback) const {
    return Get<std::string>(name, std::string(fallback));
  }

  // Required string field that must be one of the given names; gives the matching value.
  template <class T>
  T GetOneOf(std::string_view name,
             std::initializer_list<std::pair<std::string_view, T>> choices) const {
    const std::string text = Get<std::string>(name);
    for (const auto& [choiceName, choiceValue] : choices)
      if (choiceName == text) return choiceValue;
    std::string problem = "expected one of";
    const char* separator = " ";
    for (const auto& choice : choices) {
      problem += separator;
      problem += '"';
      problem += choice.first;
      problem += '"';
      separator = ", ";
    }
    Fail(name, problem + "; got \"" + text + "\"");
  }

  // Required nested object.
  FieldReader Object(std::string_view name) const;
  // Required array whose items are all objects.
  std::vector<FieldReader> Objects(std::string_view name) const;

  // For checks a record makes itself ("must be above 0"). An empty name blames this object.
  [[noreturn]] void Fail(std::string_view name, std::string_view problem) const;

  // Path of a field of this object, as it appears in error messages.
  std::string FieldPath(std::string_view name) const;

 private:
  const Json* Find(std::string_view name) const;

  const Json* object_;
  std::string file_;
  std::string path_;
};

// Reads a whole document as one record; `file` is used in error messages.
template <JsonRecord T>
T ReadRecord(const Json& document, const std::string& file) {
  return T::FromJson(FieldReader(document, file));
}

namespace json_detail {

template <JsonRecord T>
T Read(const Json& value, const Where& where, Tag<T>) {
  return T::FromJson(FieldReader(value, where.file, where.path));
}

}  // namespace json_detail

}  // namespace host
