/*
 * Implements a JSON value held in one variant: typed reads, container edits, comparison and
 * teardown. The As... readers check the stored kind and throw JsonError through WrongKind, so a
 * wrong guess about a document fails with a readable message instead of yielding a default. The
 * writable index operators turn a null into a container and add what is missing, while the const
 * ones throw. Destruction works through a heap list instead of recursion, which keeps deep nesting
 * off the call stack.
 */
#include <algorithm>
#include <iterator>
#include <utility>

#include "host/json.h"

namespace host {
namespace {

const char* KindName(Json::Kind kind) {
  switch (kind) {
    case Json::Kind::Null: return "null";
    case Json::Kind::Bool: return "a boolean";
    case Json::Kind::Int:
    case Json::Kind::Unsigned:
    case Json::Kind::Float: return "a number";
    case Json::Kind::String: return "a string";
    case Json::Kind::Array: return "an array";
    case Json::Kind::Object: return "an object";
  }
  return "a value";
}

// Being noreturn is what lets the default cases below end functions that must return a value.
[[noreturn]] void WrongKind(const Json& value, const char* wanted) {
  throw JsonError(std::string("JSON value is ") + KindName(value.GetKind()) + ", not " + wanted);
}

// The order of the tests matters: item[0] throws on a non-array or an empty array, so it is read
// only once the size is known.
bool IsPair(const Json& item) { return item.IsArray() && item.Size() == 2 && item[0].IsString(); }

bool HasItems(const Json& value) { return value.Size() > 0; }

// True when some item or field is itself a container with something in it.
bool HasNestedItems(const Json& value) {
  if (value.IsArray()) return std::any_of(value.AsArray().begin(), value.AsArray().end(), HasItems);
  if (value.IsObject())
    return std::any_of(value.AsObject().begin(), value.AsObject().end(),
                       [](const auto& field) { return HasItems(field.second); });
  return false;
}

// Moves the items of an array or the values of an object to `out`, leaving it empty.
void TakeChildren(Json& value, std::vector<Json>& out) {
  if (value.IsArray()) {
    Json::Array& items = value.AsArray();
    std::move(items.begin(), items.end(), std::back_inserter(out));
    // Drops the moved-from shells, so the container has no children left for its own destructor to
    // visit.
    items.clear();
  } else if (value.IsObject()) {
    for (auto& [name, field] : value.AsObject()) out.push_back(std::move(field));
    value.AsObject().clear();
  }
}

}  // namespace

// A list whose items are each a [string, value] pair becomes an object: {{"a", 1}, {"b", 2}} gets
// the fields a and b, while {1, 2} stays an array. An array made only of such pairs cannot be
// written this way.
Json::Json(std::initializer_list<Json> items) {
  // all_of is true for an empty list, so the size test is what makes that an empty array.
  if (items.size() > 0 && std::all_of(items.begin(), items.end(), IsPair)) {
    Object fields;
    // With a repeated name the last value wins.
    for (const Json& pair : items) fields.insert_or_assign(pair[0].AsString(), pair[1]);
    value_ = std::move(fields);
  } else {
    value_ = Array(items);
  }
}

Json::~Json() {
  // Leaves and containers of leaves go the ordinary way, which is most of any document.
  if (!HasNestedItems(*this)) return;
  // Children move to this list before their parent dies. For [[[1]]] it holds [[1]], then [1],
  // then 1, and each `last` is already empty when its own destructor runs.
  std::vector<Json> pending;
  TakeChildren(*this, pending);
  while (!pending.empty()) {
    Json last = std::move(pending.back());
    pending.pop_back();
    TakeChildren(last, pending);
  }
}

bool Json::AsBool() const {
  if (!IsBool()) WrongKind(*this, "a boolean");
  return std::get<bool>(value_);
}

std::int64_t Json::AsInt() const {
  switch (GetKind()) {
    case Kind::Int: return std::get<std::int64_t>(value_);
    case Kind::Unsigned: return static_cast<std::int64_t>(std::get<std::uint64_t>(value_));
    // The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
    case Kind::Float: return static_cast<std::int64_t>(std::get<double>(value_));
    default: WrongKind(*this, "a number");
  }
}

std::uint64_t Json::AsUnsigned() const {
  switch (GetKind()) {
    case Kind::Int: return static_cast<std::uint64_t>(std::get<std::int64_t>(value_));
    case Kind::Unsigned: return std::get<std::uint64_t>(value_);
    case Kind::Float: return static_cast<std::uint64_t>(std::get<double>(value_));
    default: WrongKind(*this, "a number");
  }
}

double Json::AsDouble() const {
  switch (GetKind()) {
    case Kind::Int: return static_cast<double>(std::get<std::int64_t>(value_));
    case Kind::Unsigned: return static_cast<double>(std::get<std::uint64_t>(value_));
    case Kind::Float: return std::get<double>(value_);
    default: WrongKind(*this, "a number");
  }
}

const std::string& Json::AsString() const {
  if (!IsString()) WrongKind(*this, "a string");
  return std::get<std::string>(value_);
}

const Json::Array& Json::AsArray() const {
  if (!IsArray()) WrongKind(*this, "an array");
  return std::get<Array>(value_);
}

// as_const picks the const overload; without it this would call itself forever. Casting const away
// is allowed because the object is not const here.
Json::Array& Json::AsArray() { return const_cast<Array&>(std::as_const(*this).AsArray()); }

const Json::Object& Json::AsObject() const {
  if (!IsObject()) WrongKind(*this, "an object");
  return std::get<Object>(value_);
}

Json::Object& Json::AsObject() { return const_cast<Object&>(std::as_const(*this).AsObject()); }

// Leaf values, strings included, count as 0 instead of throwing, which HasItems relies on.
std::size_t Json::Size() const {
  if (const Array* items = std::get_if<Array>(&value_)) return items->size();
  if (const Object* fields = std::get_if<Object>(&value_)) return fields->size();
  return 0;
}

const Json* Json::Find(std::string_view name) const {
  const Object* fields = std::get_if<Object>(&value_);
  if (!fields) return nullptr;
  const auto it = fields->find(name);
  return it == fields->end() ? nullptr : &it->second;
}

const Json& Json::operator[](std::string_view name) const {
  const Json* field = Find(name);
  if (!field) {
    // Find gives null both for a non-object and for a missing field, so the two are told apart
    // here.
    if (!IsObject()) WrongKind(*this, "an object");
    throw JsonError("JSON object has no field \"" + std::string(name) + "\"");
  }
  return *field;
}

const Json& Json::operator[](std::size_t index) const {
  const Array& items = AsArray();
  if (index >= items.size())
    throw JsonError("JSON array of " + std::to_string(items.size()) + " items has no item " +
                    std::to_string(index));
  return items[index];
}

Json& Json::operator[](std::string_view name) {
  if (IsNull()) value_ = Object{};
  Object& fields = AsObject();
  const auto it = fields.find(name);
  if (it != fields.end()) return it->second;
  // A missing field is added even when the caller only reads it; Find looks without changing
  // anything.
  return fields.emplace(std::string(name), Json{}).first->second;
}

Json& Json::operator[](std::size_t index) {
  if (IsNull()) value_ = Array{};
  Array& items = AsArray();
  // Index 3 on an array of one item makes it four long. Growing may move the items, so references
  // taken earlier may no longer hold.
  if (index >= items.size()) items.resize(index + 1);
  return items[index];
}

void Json::PushBack(Json item) {
  if (IsNull()) value_ = Array{};
  AsArray().push_back(std::move(item));
}

bool Json::Erase(std::string_view name) {
  // Null is not turned into an object here, so erasing from it throws.
  Object& fields = AsObject();
  const auto it = fields.find(name);
  if (it == fields.end()) return false;
  fields.erase(it);
  return true;
}

bool operator==(const Json& a, const Json& b) {
  using Kind = Json::Kind;
  if (a.IsNumber() && b.IsNumber()) {
    // One float is enough to compare both as doubles, so 1 equals 1.0.
    if (a.IsFloat() || b.IsFloat()) return a.AsDouble() == b.AsDouble();
    // Whole numbers of either sign: a negative one never equals an unsigned one.
    if (a.GetKind() != b.GetKind()) {
      const Json& signedOne = a.GetKind() == Kind::Int ? a : b;
      const Json& unsignedOne = a.GetKind() == Kind::Int ? b : a;
      // The sign test has to come first: -1 cast to unsigned is 18446744073709551615 and would
      // match that number.
      return signedOne.AsInt() >= 0 &&
             static_cast<std::uint64_t>(signedOne.AsInt()) == unsignedOne.AsUnsigned();
    }
    return a.value_ == b.value_;
  }
  return a.value_ == b.value_;
}

}  // namespace host
