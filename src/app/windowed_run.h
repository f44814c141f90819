#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"

namespace app {

// Plays a session in a window in real time: each drawn frame polls the devices, takes the fixed
// 60 Hz game steps the time since the last one asks for (several when drawing is slow, a few at
// most after a stall), then draws and presents. Without a screen choice stored, the first
// frames' drawing time chooses the graphics quality. With options.screenshot the window stays
// hidden, the run takes one step a frame as fast as it can, and frame N is saved as a PNG.
//
// Returns the program's exit code, or nullopt with `windowError` set when no window could be
// opened (the caller decides whether to run headless). Throws what GameSession throws. `stop`
// is polled between frames (set by a signal handler).
std::optional<int> RunWindowed(const Options& options, const std::filesystem::path& dataDir,
                               const volatile std::sig_atomic_t& stop, std::string& windowError);

}  // namespace app
