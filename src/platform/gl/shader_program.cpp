/*
 * Builds GL programs from source text and sets their uniforms. Build compiles each stage through
 * Compile, links them, and replaces the held program only once linking succeeds; failures leave
 * through the error string with the driver's log. The object owns a single program handle, 0 until
 * the first successful Build. All of it, the destructor included, needs the GL context to be
 * current.
 */
#include "platform/gl/shader_program.h"

#include <epoxy/gl.h>

#include <glm/gtc/type_ptr.hpp>

namespace platform::gl {

namespace {

// The length GL reports includes the terminating zero and is 0 when there is no log. Trailing
// zeros and newlines are stripped so that the message ends cleanly.
std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
  while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
  return log;
}

// Returns 0 on failure, a name GL never gives to a shader. The log has to be read before the
// shader is deleted.
GLuint Compile(GLenum stage, const char* source, std::string_view name, std::string& error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  error = "shader '" + std::string(name) + "': the " +
          (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
          " stage does not compile: " + ShaderLog(shader);
  glDeleteShader(shader);
  return 0;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

// A failed rebuild leaves the earlier program in place and usable.
bool ShaderProgram::Build(std::string_view name, const char* vertexSource,
                          const char* fragmentSource, std::string& error) {
  GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
  if (!vertex) return false;
  GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
  if (!fragment) {
    // The vertex stage has already compiled and nothing else owns it yet.
    glDeleteShader(vertex);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = "shader '" + std::string(name) + "' does not link: " + ProgramLog(program);
    glDeleteProgram(program);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = program;
  return true;
}

void ShaderProgram::Use() const { glUseProgram(program_); }

int ShaderProgram::Location(const char* uniform) const {
  return glGetUniformLocation(program_, uniform);
}

// The setters write to whichever program is current, so Use() must come first and the location
// must be from that same program.
void ShaderProgram::Set(int location, int value) {
  if (location >= 0) glUniform1i(location, value);
}
void ShaderProgram::Set(int location, float value) {
  if (location >= 0) glUniform1f(location, value);
}
void ShaderProgram::Set(int location, const host::Vec3& value) {
  if (location >= 0) glUniform3fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const host::Vec4& value) {
  if (location >= 0) glUniform4fv(location, 1, glm::value_ptr(value));
}
void ShaderProgram::Set(int location, const host::Mat4& value) {
  // GLM stores matrices by column as GL expects, hence no transpose.
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

}  // namespace platform::gl
