#!/usr/bin/env bash
# Builds the Debian package: the release build of play.sh (build/release, or SHARDKEEP_BUILD_DIR)
# without the source tree's assets to fall back on, packed by CPack. Prints the package's path.
# Only the asset lookup differs from play.sh's build, so switching between them is one file.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SHARDKEEP_BUILD_DIR:-$repo/build/release}"
source "$repo/scripts/deps.sh"
shardkeep_install_deps

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHARDKEEP_TESTS=OFF \
  -DSHARDKEEP_SANITIZE=OFF -DSHARDKEEP_BENCH=OFF -DSHARDKEEP_SOURCE_ASSETS=OFF
cmake --build "$build" -j"$(nproc)" --target shardkeep make_icon
rm -f "$build"/shardkeep_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/shardkeep_*.deb
