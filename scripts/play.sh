#!/usr/bin/env bash
# Builds the game (release) and plays it. Arguments go to shardkeep and replace the default run.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SHARDKEEP_BUILD_DIR:-$repo/build/release}"
source "$repo/scripts/deps.sh"
shardkeep_install_deps

# The source tree's assets serve this build; package.sh turns that off in the same folder.
cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHARDKEEP_TESTS=OFF \
  -DSHARDKEEP_SANITIZE=OFF -DSHARDKEEP_BENCH=OFF -DSHARDKEEP_SOURCE_ASSETS=ON
cmake --build "$build" -j"$(nproc)" --target shardkeep

if (($# > 0)); then
  exec "$build/shardkeep" "$@"
fi
# In a window where there is a display; without one the bot plays the stored level headless and
# reports how it went.
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$build/shardkeep"
fi
echo "shardkeep: no display; the bot plays headless instead" >&2
exec "$build/shardkeep" --headless --autoplay
