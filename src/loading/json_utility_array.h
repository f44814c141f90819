#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/json.h"
#include "host/log.h"

namespace shardkeep {

// Bare JSON arrays through the object reader and writer, which only handle objects: the array
// travels as the field "data" of a wrapping object.
class JsonUtilityArray {
 public:
  JsonUtilityArray() = delete;

  template <class T>
  struct ObjectJson {
    std::vector<T> data;
  };

  // T is anything the field reader reads (numbers, strings, vectors, designer records). Broken
  // text is logged and gives an empty array.
  template <class T>
  static std::vector<T> FromJson(std::string_view str) {
    const std::string wrapped = "{\"data\":" + std::string(str) + "}";
    try {
      const host::Json document = host::ParseJson(wrapped, "JSON array");
      ObjectJson<T> object{host::FieldReader(document, "JSON array").Get<std::vector<T>>("data")};
      return object.data;
    } catch (const host::AssetError& error) {
      host::Log::Error(error.what());
    } catch (const host::JsonError& error) {
      host::Log::Error(std::string("JSON array: ") + error.what());
    }
    return {};
  }

  // T is anything a host::Json can be made from. The compact writer puts exactly {"data": before the
  // array and } after it, which is what gets cut off.
  template <class T>
  static std::string ToJson(const std::vector<T>& data) {
    ObjectJson<T> object{data};
    host::Json document = host::Json::Object{};
    document["data"] = object.data;
    const std::string text = document.Dump();
    return text.substr(8, text.size() - 9);
  }
};

}  // namespace shardkeep
