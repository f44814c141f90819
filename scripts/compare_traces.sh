#!/usr/bin/env bash
# Checks that a change keeps play identical: the bot's traces with the same seeds and fresh data
# folders, on Map1, Map2 and Map3 and a run that continues from win to win, byte for byte against
# those of another commit (default HEAD, so uncommitted work is compared with the last commit).
#
#   scripts/compare_traces.sh [BASE_REV] [SEED...]
#
# Exits 0 when every trace matches, 1 with the first differing lines otherwise.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
base_rev="${1:-HEAD}"
shift || true
seeds=("$@")
((${#seeds[@]} > 0)) || seeds=(1 2 3)

work="$(mktemp -d)"
trap 'git -C "$repo" worktree remove --force "$work/base" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

build() {  # build SOURCE_DIR BUILD_DIR
  local launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DSHARDKEEP_TESTS=OFF -DSHARDKEEP_BENCH=OFF \
    -DSHARDKEEP_SANITIZE=OFF "${launcher[@]}" >/dev/null
  cmake --build "$2" -j"$(nproc)" --target shardkeep >/dev/null
}

git -C "$repo" worktree add --detach -q "$work/base" "$base_rev"
echo "building $base_rev and the working tree" >&2
build "$work/base" "$work/base-build" &
base_pid=$!
build "$repo" "$repo/build/compare"
wait "$base_pid"

# name, then the bot's arguments
runs=("map1 --levels 1" "map2 --level 2" "map3 --level 3" "session --levels 3")

status=0
for seed in "${seeds[@]}"; do
  for run in "${runs[@]}"; do
    read -r name args <<<"$run"
    for side in base new; do
      bin="$repo/build/compare/shardkeep"
      [[ $side == base ]] && bin="$work/base-build/shardkeep"
      # shellcheck disable=SC2086
      "$bin" --headless --autoplay --seed "$seed" $args --frames 60000 \
        --data-dir "$work/data-$side-$name-$seed" --trace "$work/$side-$name-$seed.jsonl" \
        >/dev/null 2>&1 || true
    done
    if cmp -s "$work/base-$name-$seed.jsonl" "$work/new-$name-$seed.jsonl"; then
      echo "same: $name seed $seed ($(wc -l <"$work/new-$name-$seed.jsonl") events)"
    else
      echo "DIFFERENT: $name seed $seed"
      diff "$work/base-$name-$seed.jsonl" "$work/new-$name-$seed.jsonl" | head -n 6 || true
      status=1
    fi
  done
done
exit "$status"
