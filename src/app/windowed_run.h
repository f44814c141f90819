#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"

namespace app {

// Plays a session in a window, in time with the screen: the devices' input, a game frame, the
// scene and the interface drawn, then the swap. With options.screenshot the window stays hidden
// and the last frame is saved as a PNG instead of shown.
//
// Returns the program's exit code, or nullopt with `windowError` set when no window could be
// opened (the caller decides whether to run headless). Throws what GameSession throws. `stop`
// is polled between frames (set by a signal handler).
std::optional<int> RunWindowed(const Options& options, const std::filesystem::path& dataDir,
                               const volatile std::sig_atomic_t& stop, std::string& windowError);

}  // namespace app
