#!/bin/sh
# The layer check on two small trees: one that keeps every rule passes quietly, one that breaks
# each rule once fails and names every break with its file, line and rule.
set -eu

check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# write FILE LINE...: a source file of the given lines under the tree being built
write() {
  file=$tree/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" > "$file"
}

tree=$scratch/clean
write src/host/world.h '#pragma once' '#include <vector>' '#include "host/math.h"'
write src/host/math.h '#pragma once' '#include <glm/glm.hpp>'
write src/host/physics.cpp '#include <btBulletDynamicsCommon.h>' '#include "host/world.h"'
write src/host/prefs.cpp '#include <sys/stat.h>' '#include <unistd.h>'
write src/core/game.h '#include <string>' '#include "host/world.h"' '#include "core/map.h"' \
  '#include "state.h"'
write src/core/map.h '#pragma once'
write src/core/state.h '#pragma once'
write src/towers/tower.h '#include "util/list.h"' '#include "core/game.h"' '#include "waves/wave.h"'
write src/util/list.h '#pragma once'
write src/waves/wave.h '#pragma once'
write src/content/map_builder.cpp '#include "core/game.h"' '#include "content/map.h"'
write src/content/map.h '#pragma once'
write src/platform/window.cpp '#include <SDL.h>' '#include <epoxy/gl.h>' '#include "host/world.h"'
write src/platform/ui/painter.h '#include <imgui.h>' '#include "platform/window.h"'
write src/app/main.cpp '#include "platform/window.h"' '#include "content/map.h"' \
  '#include "core/game.h"' '#include "session.h"'
write src/app/session.h '#pragma once'
write bench/frame_bench.cpp '#include <benchmark/benchmark.h>' '#include "app/session.h"' \
  '#include "stress.h"'
write tools/trace_check/checker.cpp '#include "trace_check/checker.h"' '#include "host/world.h"'
if ! out=$(sh "$check" "$scratch/clean"); then
  echo "a clean tree failed:"
  echo "$out"
  exit 1
fi
test -z "$out" || { echo "a clean tree said: $out"; exit 1; }

tree=$scratch/broken
write src/core/game.h '#pragma once' '#include "content/map.h"'
write src/core/map.cpp '#include "core/game.h"' '#include "host/world.h"' '#include "waves/wave.h"' \
  '#include "map.h"' '#include "towers/tower.h"'
write src/waves/wave.cpp '#include "app/session.h"'
write src/towers/tower.cpp '#include <vector>' '#include "platform/window.h"'
write src/host/world.h '#include "core/game.h"'
write src/host/scene.cpp '#include "content/map.h"' '#include "platform/window.h"' \
  '#include "app/session.h"'
write src/content/map.cpp '#include "platform/window.h"' '#include "app/session.h"'
write src/platform/window.cpp '#include "core/game.h"' '#include "content/map.h"' \
  '#include "app/session.h"'
write src/host/json.h '#include <nlohmann/json.hpp>'
write src/loading/names.h '#include <cxxabi.h>'
write src/enemies/enemy.cpp '#include <glm/glm.hpp>'
write src/app/window.cpp '#include <SDL.h>'
write bench/frame_bench.cpp '#include <epoxy/gl.h>'
write src/sound/mixer.cpp '#include <string>'
status=0
out=$(sh "$check" "$scratch/broken") || status=$?
expected=$(cat <<'EOF'
bench/frame_bench.cpp:1: bench includes the third-party header <epoxy/gl.h>: third-party headers stay in src/host/*.cpp and src/platform/
src/app/window.cpp:1: app includes the third-party header <SDL.h>: third-party headers stay in src/host/*.cpp and src/platform/
src/content/map.cpp:1: content includes "platform/window.h" of platform: content may include content, game and host only
src/content/map.cpp:2: content includes "app/session.h" of app: content may include content, game and host only
src/core/game.h:2: game includes "content/map.h" of content: game may include game and host only
src/core/map.cpp:3: core includes "waves/wave.h" of waves/: core may include core and host only
src/core/map.cpp:5: core includes "towers/tower.h" of towers/: core may include core and host only
src/enemies/enemy.cpp:1: game includes the third-party header <glm/glm.hpp>: third-party headers stay in src/host/*.cpp and src/platform/
src/host/json.h:1: host includes the third-party header <nlohmann/json.hpp>: third-party headers stay in src/host/*.cpp and src/platform/
src/host/scene.cpp:1: host includes "content/map.h" of content: host may include host only
src/host/scene.cpp:2: host includes "platform/window.h" of platform: host may include host only
src/host/scene.cpp:3: host includes "app/session.h" of app: host may include host only
src/host/world.h:1: host includes "core/game.h" of game: host may include host only
src/loading/names.h:1: game includes the third-party header <cxxabi.h>: third-party headers stay in src/host/*.cpp and src/platform/
src/platform/window.cpp:1: platform includes "core/game.h" of game: platform may include platform and host only
src/platform/window.cpp:2: platform includes "content/map.h" of content: platform may include platform and host only
src/platform/window.cpp:3: platform includes "app/session.h" of app: platform may include platform and host only
src/sound/mixer.cpp:1: the folder is in no layer
src/towers/tower.cpp:2: game includes "platform/window.h" of platform: game may include game and host only
src/waves/wave.cpp:1: game includes "app/session.h" of app: game may include game and host only
EOF
)
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "a broken tree: exit $status (want 1), said:"
  echo "$out"
  echo "wanted:"
  echo "$expected"
  exit 1
fi

if sh "$check" "$scratch/none" 2>/dev/null; then
  echo "a folder without src/ passed"
  exit 1
fi
echo "the layer check passes a clean tree and names each broken rule"
