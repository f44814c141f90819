#!/usr/bin/env bash
# Builds everything with sanitizers (debug) and runs every test. Exits non-zero on any failure.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SHARDKEEP_BUILD_DIR:-$repo/build/test}"
source "$repo/scripts/deps.sh"
shardkeep_install_deps

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSHARDKEEP_TESTS=ON \
  -DSHARDKEEP_SANITIZE=ON -DSHARDKEEP_BENCH=ON
cmake --build "$build" -j"$(nproc)"

# The window and drawing tests need a display: without one, a virtual screen of our own for the
# length of the run.
if [[ -z "${DISPLAY:-}" ]] && command -v Xvfb >/dev/null 2>&1; then
  display=":$((90 + RANDOM % 400))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do
    [[ -e "/tmp/.X11-unix/X${display#:}" ]] && break
    sleep 0.1
  done
fi

# A sanitizer report fails the test that triggered it, with a stack to read.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# No tests found means the build lost them: that is a failure too. A hung test fails, not CI.
ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 -j"$(nproc)"

# Long sessions under the same sanitizers, their bounded part: every map played by the bot,
# sessions that continue from win to win and scripted rounds through home, pause and restart,
# each trace checked against the game's rules and the heap watched for growth.
SHARDKEEP_BUILD_DIR="$build" bash "$repo/scripts/soak.sh" --quick --jobs "$(nproc)"

# Every reader of outside input fuzzed for a bounded time (clang's libFuzzer, its own build).
bash "$repo/scripts/fuzz.sh" --seconds 20
