/*
 * Turns JSON values into typed C++ values and raises an AssetError with the file and dotted path
 * when a value does not fit. FieldReader looks a field up by name, builds its path and hands the
 * value to the Read overload picked by an empty Tag argument. Vector and color overloads go down
 * to single items, extending the path with an index so the message points at the exact number.
 * Failures of type or range go through FailExpected, which adds a description of what was found.
 * FieldReader borrows the JSON object but keeps its own copies of the file name and path.
 */
#include "host/json.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host {
namespace {

std::string JoinMessage(const std::string& file, const std::string& field,
                        const std::string& problem) {
  std::string text = file;
  if (!field.empty()) text += ": " + field;
  return text + ": " + problem;
}

// Null for numbers, booleans and null tells Describe to print the value itself; containers and
// strings are named by type only, so a large one cannot flood the message.
const char* Article(const Json& value) {
  switch (value.GetKind()) {
    case Json::Kind::Object: return "an object";
    case Json::Kind::Array: return "an array";
    case Json::Kind::String: return "a string";
    default: return nullptr;
  }
}

double ReadNumber(const Json& value, const json_detail::Where& where) {
  if (!value.IsNumber()) json_detail::FailExpected(where, "a number", value);
  return value.AsDouble();
}

float ReadUnitNumber(const Json& value, const json_detail::Where& where) {
  const double number = ReadNumber(value, where);
  if (number < 0.0 || number > 1.0)
    json_detail::FailExpected(where, "a number from 0 to 1", value);
  return static_cast<float>(number);
}

template <std::size_t N>
std::array<float, N> ReadFloats(const Json& value, const json_detail::Where& where,
                                std::string_view shape) {
  // Size() also counts the fields of an object, so the array test is needed to turn away an object
  // with N fields.
  if (!value.IsArray() || value.Size() != N) json_detail::FailExpected(where, shape, value);
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    out[i] = json_detail::Read(value[i], {where.file, json_detail::IndexPath(where.path, i)},
                               json_detail::Tag<float>{});
  return out;
}

}  // namespace

// The base class is initialized before the members, so JoinMessage reads the three strings while
// they are still intact; only afterwards are they moved from.
AssetError::AssetError(std::string file, std::string field, std::string problem)
    : std::runtime_error(JoinMessage(file, field, problem)),
      file_(std::move(file)),
      field_(std::move(field)),
      problem_(std::move(problem)) {}

namespace json_detail {

std::string ChildPath(std::string_view path, std::string_view name) {
  // A top-level field gets no leading dot: "" and "waves" give "waves", while "waves[2]" and
  // "percent" give "waves[2].percent".
  if (path.empty()) return std::string(name);
  std::string out(path);
  out += '.';
  out += name;
  return out;
}

std::string IndexPath(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

std::string Describe(const Json& value) {
  if (const char* article = Article(value)) return article;
  // Short values are shown as written, which helps spot "1.5" where a count belongs.
  return value.Dump();
}

void Fail(const Where& where, std::string problem) {
  // The exception takes its own copy of the file name, because Where holds only a reference that
  // may be gone once the stack unwinds.
  throw AssetError(where.file, where.path, std::move(problem));
}

void FailExpected(const Where& where, std::string_view expected, const Json& found) {
  Fail(where, "expected " + std::string(expected) + ", got " + Describe(found));
}

int Read(const Json& value, const Where& where, Tag<int>) {
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  const std::string range =
      "an integer from " + std::to_string(kMin) + " to " + std::to_string(kMax);
  // This must come before the IsInteger branch, which is also true for unsigned values. Converted
  // to a signed 64-bit number, 18446744073709551615 would wrap to -1 and pass the range test
  // there.
  if (value.IsUnsigned()) {
    const auto number = value.AsUnsigned();
    if (number > static_cast<std::uint64_t>(kMax)) FailExpected(where, range, value);
    return static_cast<int>(number);
  }
  if (value.IsInteger()) {
    const auto number = value.AsInt();
    if (number < kMin || number > kMax) FailExpected(where, range, value);
    return static_cast<int>(number);
  }
  if (value.IsFloat()) {
    // "3.0" and "1e3" are whole numbers as a designer means them; "1.5" is not.
    const double number = value.AsDouble();
    // 3.0 equals its floor and passes; 1.5 has floor 1 and -0.5 has floor -1, so both fail.
    // Infinity equals its own floor and is left to the range test below.
    if (number != std::floor(number)) FailExpected(where, "an integer", value);
    // Has to precede the cast, since converting a double outside the range of int is undefined
    // behavior.
    if (number < kMin || number > kMax) FailExpected(where, range, value);
    return static_cast<int>(number);
  }
  FailExpected(where, "an integer", value);
}

float Read(const Json& value, const Where& where, Tag<float>) {
  const double number = ReadNumber(value, where);
  // A double such as 1e39 is finite but beyond the largest float, about 3.4e38, so it is rejected
  // before narrowing.
  if (std::abs(number) > std::numeric_limits<float>::max())
    FailExpected(where, "a number within float range", value);
  return static_cast<float>(number);
}

double Read(const Json& value, const Where& where, Tag<double>) {
  return ReadNumber(value, where);
}

bool Read(const Json& value, const Where& where, Tag<bool>) {
  if (!value.IsBool()) FailExpected(where, "true or false", value);
  return value.AsBool();
}

std::string Read(const Json& value, const Where& where, Tag<std::string>) {
  if (!value.IsString()) FailExpected(where, "a string", value);
  return value.AsString();
}

Vec2 Read(const Json& value, const Where& where, Tag<Vec2>) {
  const auto v = ReadFloats<2>(value, where, "[x, y], an array of 2 numbers");
  return Vec2(v[0], v[1]);
}

Vec3 Read(const Json& value, const Where& where, Tag<Vec3>) {
  const auto v = ReadFloats<3>(value, where, "[x, y, z], an array of 3 numbers");
  return Vec3(v[0], v[1], v[2]);
}

Color Read(const Json& value, const Where& where, Tag<Color>) {
  if (!value.IsArray() || (value.Size() != 3 && value.Size() != 4))
    FailExpected(where, "[r, g, b] or [r, g, b, a], numbers from 0 to 1", value);
  // Starting from ones makes a missing alpha opaque: [1, 0.5, 0] gives {1, 0.5, 0, 1}.
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < value.Size(); ++i)
    c[i] = ReadUnitNumber(value[i], {where.file, IndexPath(where.path, i)});
  return Color{c[0], c[1], c[2], c[3]};
}

}  // namespace json_detail

FieldReader::FieldReader(const Json& object, std::string file, std::string path)
    : object_(&object), file_(std::move(file)), path_(std::move(path)) {
  if (!object.IsObject()) {
    // Uses the members, as the parameters were already moved from in the initializer list.
    json_detail::FailExpected({file_, path_}, "an object", object);
  }
}

// A field written as null still counts as present, so Get with a fallback tries to read it rather
// than returning the fallback.
bool FieldReader::Has(std::string_view name) const { return Find(name) != nullptr; }

const Json* FieldReader::Find(std::string_view name) const {
  return object_->Find(name);
}

std::string FieldReader::FieldPath(std::string_view name) const {
  return json_detail::ChildPath(path_, name);
}

void FieldReader::Fail(std::string_view name, std::string_view problem) const {
  // With an empty name at the top level the path is empty too, and the message becomes "file:
  // problem".
  throw AssetError(file_, name.empty() ? path_ : FieldPath(name), std::string(problem));
}

FieldReader FieldReader::Object(std::string_view name) const {
  const Json* value = Find(name);
  if (!value) Fail(name, "missing required field");
  // The constructor checks that the value is an object, so a wrong type is reported under the
  // field's full path.
  return FieldReader(*value, file_, FieldPath(name));
}

std::vector<FieldReader> FieldReader::Objects(std::string_view name) const {
  const Json* value = Find(name);
  if (!value) Fail(name, "missing required field");
  const std::string path = FieldPath(name);
  if (!value->IsArray()) json_detail::FailExpected({file_, path}, "an array", *value);
  std::vector<FieldReader> out;
  out.reserve(value->Size());
  // Each reader points at an item inside the JSON array, not at this reader, so the results may
  // outlive this reader but not the document. An empty array gives an empty vector; an item that
  // is not an object throws with its index in the path, such as "waves[1]".
  for (std::size_t i = 0; i < value->Size(); ++i)
    out.emplace_back((*value)[i], file_, json_detail::IndexPath(path, i));
  return out;
}

}  // namespace host
