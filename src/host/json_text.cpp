// JSON text to values and back. The library that reads and writes the text stays in this file.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <type_traits>

#include "host/json.h"

namespace host {
namespace {

using Library = nlohmann::json;

// The library's text repeats its own position prefix; keep only the description after it.
std::string ParseProblem(const std::string& what) {
  const std::size_t column = what.find("column ");
  if (column != std::string::npos) {
    const std::size_t colon = what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
  }
  const std::size_t bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

// `byte` is the library's 1-based index of the character it stopped at (size + 1 at end of
// input).
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t byte) {
  const std::size_t stop = std::min(byte > 0 ? byte - 1 : 0, text.size());
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < stop; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if ((c & 0xC0) != 0x80) {
      // UTF-8 continuation bytes belong to the character before them.
      ++column;
    }
  }
  return {line, column};
}

// The library's 1-based index of where `number` first stands outside a string (1 if nowhere).
std::size_t NumberByte(std::string_view text, std::string_view number) {
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (inString) {
      if (text[i] == '\\') ++i;
      else if (text[i] == '"') inString = false;
    } else if (text[i] == '"') {
      inString = true;
    } else if (text.substr(i, number.size()) == number) {
      return i + 1;
    }
  }
  return 1;
}

[[noreturn]] void FailParse(std::string_view text, std::string_view file, std::size_t byte,
                            const std::string& what) {
  const auto [line, column] = LineAndColumn(text, byte);
  throw AssetError(std::string(file), {},
                   "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                       ParseProblem(what));
}

// Builds a Json from the library's reading events. Open arrays and objects sit on a stack, so
// nesting depth costs no recursion.
class Builder {
 public:
  struct Failure {
    bool syntax = false;    // else a number beyond range
    std::size_t byte = 0;  // where the syntax broke
    std::string what;
  };

  Json& Root() { return root_; }
  const std::optional<Failure>& GetFailure() const { return failure_; }

  bool null() { return Place(Json()); }
  bool boolean(bool value) { return Place(value); }
  bool number_integer(Library::number_integer_t value) { return Place(value); }
  bool number_unsigned(Library::number_unsigned_t value) { return Place(value); }
  bool number_float(Library::number_float_t value, const std::string&) { return Place(value); }
  bool string(std::string& value) { return Place(std::move(value)); }
  bool binary(Library::binary_t&) { return false; }  // never in JSON text
  bool start_object(std::size_t) { return Open(Json::Object{}); }
  bool key(std::string& name) {
    // A repeated name keeps its place and takes the later value.
    Json& field = open_.back()->AsObject()[std::move(name)];
    field = Json();
    field_ = &field;
    return true;
  }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Json::Array{}); }
  bool end_array() { return Close(); }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    Failure failure{false, 0, error.what()};
    if constexpr (std::is_same_v<Exception, Library::parse_error>) {
      failure.syntax = true;
      failure.byte = error.byte;
    }
    failure_ = std::move(failure);
    return false;
  }

 private:
  Json* Put(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.IsArray()) {
      container.AsArray().push_back(std::move(value));
      return &container.AsArray().back();
    }
    *field_ = std::move(value);
    return field_;
  }
  bool Place(Json value) {
    Put(std::move(value));
    return true;
  }
  bool Open(Json empty) {
    open_.push_back(Put(std::move(empty)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* field_ = nullptr;  // the value slot of the last key read
  std::optional<Failure> failure_;
};

Library ToLibrary(const Json& value) {
  switch (value.GetKind()) {
    case Json::Kind::Null: return nullptr;
    case Json::Kind::Bool: return value.AsBool();
    case Json::Kind::Int: return value.AsInt();
    case Json::Kind::Unsigned: return value.AsUnsigned();
    case Json::Kind::Float: return value.AsDouble();
    case Json::Kind::String: return value.AsString();
    case Json::Kind::Array: {
      Library out = Library::array();
      for (const Json& item : value.AsArray()) out.push_back(ToLibrary(item));
      return out;
    }
    case Json::Kind::Object: {
      Library out = Library::object();
      for (const auto& [name, field] : value.AsObject()) out[name] = ToLibrary(field);
      return out;
    }
  }
  return nullptr;
}

}  // namespace

Json ParseJson(std::string_view text, std::string_view file) {
  Builder builder;
  if (Library::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.Root());
  const Builder::Failure& failure = *builder.GetFailure();
  if (failure.syntax) FailParse(text, file, failure.byte, failure.what);
  // A number beyond double range ("1e400"): the library names the number, not where it is.
  const std::string& what = failure.what;
  const std::size_t open = what.find('\'');
  const std::size_t close = what.rfind('\'');
  const std::string_view number =
      open < close ? std::string_view(what).substr(open + 1, close - open - 1) : "";
  FailParse(text, file, number.empty() ? 1 : NumberByte(text, number), what);
}

std::optional<Json> TryParseJson(std::string_view text, std::string* problem) {
  Builder builder;
  if (Library::sax_parse(text.begin(), text.end(), &builder)) return std::move(builder.Root());
  if (problem) {
    *problem = builder.GetFailure()->what;
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const auto end = problem->find("] "); problem->starts_with("[") && end != std::string::npos)
      problem->erase(0, end + 2);
  }
  return std::nullopt;
}

std::string Json::Dump(int indent, BadText badText) const {
  try {
    return ToLibrary(*this).dump(indent, ' ', false,
                                 badText == BadText::Replace
                                     ? Library::error_handler_t::replace
                                     : Library::error_handler_t::strict);
  } catch (const Library::exception& error) {
    throw JsonError(error.what());
  }
}

}  // namespace host
