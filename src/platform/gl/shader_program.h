#pragma once

#include <string>
#include <string_view>

#include "host/math.h"

namespace platform::gl {

// A linked vertex + fragment program. Compile and link errors name the program and the stage,
// with the driver's log, so a broken shader says where it broke.
class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // False with `error` set when a stage fails to compile or the program fails to link.
  bool Build(std::string_view name, const char* vertexSource, const char* fragmentSource,
             std::string& error);
  bool Valid() const { return program_ != 0; }
  void Use() const;

  // -1 for a uniform the driver optimised away; the setters ignore -1.
  int Location(const char* uniform) const;
  static void Set(int location, int value);
  static void Set(int location, float value);
  static void Set(int location, const host::Vec3& value);
  static void Set(int location, const host::Vec4& value);
  static void Set(int location, const host::Mat4& value);

 private:
  unsigned program_ = 0;
};

}  // namespace platform::gl
