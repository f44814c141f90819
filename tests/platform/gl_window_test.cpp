#include "platform/gl_window.h"

#include <gtest/gtest.h>

#include <string>

// The GL driver leaks at exit from a library it has already unloaded, so LeakSanitizer cannot
// even name its frames; every other sanitizer check stays on for the window and drawing tests.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace platform {
namespace {

// Runs under Xvfb in CI; without a display the window refuses with a message, never a crash.
TEST(GlWindow, OpensWithAGlContextOrSaysWhyNot) {
  std::string error;
  auto window = GlWindow::Open({.title = "test", .width = 270, .height = 585, .hidden = true},
                               error);
  if (!window) {
    EXPECT_FALSE(error.empty());
    GTEST_SKIP() << error;
  }
  EXPECT_TRUE(error.empty());
  EXPECT_GT(window->DrawableSize().x, 0);
  EXPECT_GT(window->DrawableSize().y, window->DrawableSize().x);
}

}  // namespace
}  // namespace platform
