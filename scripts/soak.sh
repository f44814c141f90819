#!/usr/bin/env bash
# Soak runs under the address, leak and undefined-behaviour sanitizers: the bot on each map with
# many seeds, long sessions that continue from win to win, and scripted sessions that restart,
# leave for home and play again. Every run must end cleanly (no sanitizer report, no leak, no
# level cut short by the frame cap), write a trace that check_trace passes, and long sessions
# must keep their live heap flat. Exits non-zero if any run fails; README.md "Soak runs".
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

usage() {
  cat <<'EOF'
usage: scripts/soak.sh [--quick] [--seeds N] [--jobs N] [--out DIR]

  --quick     the bounded part CI runs: fewer seeds, shorter sessions
  --seeds N   seeds per map for the bot, spread 97 apart from 1 (default 30, 3 with --quick)
  --jobs N    runs at once (default: the number of cores)
  --out DIR   keep every run's trace, output and preferences in DIR (default: a temporary
              directory, removed when everything passed)

SHARDKEEP_BUILD_DIR picks the build (default build/soak). An existing build is used as it is
configured, and must have SHARDKEEP_SANITIZE=ON (build/test from scripts/test.sh will do);
otherwise a debug build with sanitizers is made there.
EOF
}

quick=0
seeds=""
jobs="$(nproc)"
out=""
while (($# > 0)); do
  case "$1" in
    --quick) quick=1 ;;
    --seeds) seeds="${2:?--seeds needs a number}"; shift ;;
    --seeds=*) seeds="${1#*=}" ;;
    --jobs) jobs="${2:?--jobs needs a number}"; shift ;;
    --jobs=*) jobs="${1#*=}" ;;
    --out) out="${2:?--out needs a directory}"; shift ;;
    --out=*) out="${1#*=}" ;;
    -h|--help) usage; exit 0 ;;
    *) echo "soak.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
  esac
  shift
done
for number in "${seeds:-1}" "$jobs"; do
  if ! [[ "$number" =~ ^[1-9][0-9]*$ ]]; then
    echo "soak.sh: '$number' is not a count (1 or more)" >&2
    exit 2
  fi
done

# What each mode runs. A level of the bot takes 60-300 game seconds; the cap of 20 game minutes a
# level only stops a level whose wave never ends.
if ((quick)); then
  seeds="${seeds:-3}"
  continue_runs=("3 3")           # from stored level 3, three levels: Map3 each time
  script_runs=("1 1 8")           # seed, stored level, round trips
else
  seeds="${seeds:-30}"
  continue_runs=("1 8" "3 6")     # Map1, Map2, then Map3 six times; Map3 six times
  script_runs=("1 1 30" "2 3 30")
fi
frames_per_level=$((20 * 60 * 60))
# The live heap, sampled at the same point of every round, must be flat: from the second sample
# (the first still pays for caches filled once) to the last it may grow by at most heap_margin
# bytes, and with enough samples it must level off: the median of the last third may exceed
# that of the middle third by at most heap_trend bytes. At those points the heap is about 5 MB
# and repeats from round to round within a few kilobytes (high-water marks of containers); a
# level that kept an enemy, a tower or a mesh breaks the first, one listener a round the second.
heap_margin=65536
heap_trend=512

build="${SHARDKEEP_BUILD_DIR:-$repo/build/soak}"
if [[ -f "$build/CMakeCache.txt" ]]; then
  if ! grep -q '^SHARDKEEP_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
    echo "soak.sh: $build is not a sanitizer build (SHARDKEEP_SANITIZE=ON)" >&2
    exit 2
  fi
else
  source "$repo/scripts/deps.sh"
  shardkeep_install_deps
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSHARDKEEP_SANITIZE=ON \
    -DSHARDKEEP_TESTS=OFF -DSHARDKEEP_BENCH=OFF
fi
cmake --build "$build" -j"$jobs" --target shardkeep check_trace
game="$build/shardkeep"
checker="$build/check_trace"

keep_out=1
if [[ -z "$out" ]]; then
  out="$(mktemp -d "${TMPDIR:-/tmp}/shardkeep-soak.XXXXXX")"
  keep_out=0
fi
mkdir -p "$out"

# Leak checks stay on whatever the environment says: a leak is one of the things looked for.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
export SHARDKEEP_TRACE_HEAP=1

# A scripted session: `rounds` times play the stored level, buy a tower and cancel it, buy one
# and drop it in front of the hero, start the wave, pause and continue, restart from the pause
# screen, buy and drop again, fight the wave for a while, then leave for home. Times in ms.
write_script() {
  local rounds="$1" file="$2" t=500 first=1 round i
  step() {
    ((first)) || printf ',\n'
    first=0
    printf '  {"t": %d.%03d, %s}' $((t / 1000)) $((t % 1000)) "$1"
    t=$((t + $2))
  }
  press() { step "\"press\": \"$1\"" "$2"; }
  {
    echo '{"events": ['
    for ((round = 0; round < rounds; ++round)); do
      press UI/Home/Play 1500
      press UI/Game/BuildMenu/Tower 500
      press UI/Game/BuildMenu/Towers/Content/BTower/Buy 500
      press UI/Game/BuildMenu/Cancel 500
      press UI/Game/BuildMenu/Tower 500
      press UI/Game/BuildMenu/Towers/Content/BTower/Buy 500
      press UI/Game/BuildMenu/Place 500
      press UI/Game/BuildMenu/Start 10000
      press UI/Game/Pause 500
      press UI/Game/PauseMenu/Continue 2000
      press UI/Game/Pause 500
      press UI/Game/PauseMenu/Restart 1500
      press UI/Game/BuildMenu/Tower 500
      press UI/Game/BuildMenu/Towers/Content/BTower/Buy 500
      press UI/Game/BuildMenu/Place 500
      press UI/Game/BuildMenu/Start 3000
      for ((i = 0; i < 30; ++i)); do step '"key": "K"' 800; done
      press UI/Game/Pause 500
      press UI/Game/PauseMenu/Leave 1500
    done
    printf '\n]}\n'
  } >"$file"
  echo $((t / 1000 + 10))  # seconds the script lasts, with room to spare
}

# The live heap samples a trace holds at `at` (a map's name, or home), in order.
heap_samples() { grep '"ev":"heap"' "$1" | grep -F "\"at\":\"$2\"" | sed 's/.*"bytes":\([0-9]*\).*/\1/'; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# Checks that the live heap at `at` stays flat over the session (see heap_margin above).
check_heap() {
  local trace="$1" at="$2" samples
  mapfile -t samples < <(heap_samples "$trace" "$at")
  if ((${#samples[@]} < 3)); then
    echo "heap: only ${#samples[@]} samples at $at; the session is too short to judge"
    return 1
  fi
  local used=("${samples[@]:1}")
  local base="${used[0]}" last="${used[-1]}" count=${#used[@]}
  local growth=$((last - base)) report ok=1
  report="heap at $at: $base -> $last bytes over $count rounds ($growth; at most $heap_margin)"
  ((growth <= heap_margin)) || ok=0
  if ((count >= 6)); then
    local third=$((count / 3)) middle end trend
    middle=$(printf '%s\n' "${used[@]:third:third}" | median)
    end=$(printf '%s\n' "${used[@]:count-third}" | median)
    trend=$((end - middle))
    report+="; medians of its middle and last thirds $middle, $end ($trend; at most $heap_trend)"
    ((trend <= heap_trend)) || ok=0
  fi
  echo "$report"
  ((ok))
}

# One run: name, the heap sample point (or -), then the game's arguments. Writes "ok ..." or
# "FAIL ..." lines into the run's result file.
run() {
  local name="$1" heap_at="$2"
  shift 2
  local dir="$out/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  local started=$SECONDS code=0
  timeout --signal=KILL 3600 "$game" --headless --data-dir "$dir/data" --trace "$dir/trace.jsonl" \
    "$@" >"$dir/stdout" 2>"$dir/stderr" || code=$?
  local seconds=$((SECONDS - started)) problems=()
  case "$code" in
    0) ;;
    3) problems+=("stuck: --frames stopped it before its last level ended (a wave that never ends?)") ;;
    137) problems+=("hung: killed after an hour") ;;
    *) problems+=("exit code $code") ;;
  esac
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/stderr"; then
    problems+=("sanitizer: $(grep -m1 -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$dir/stderr")")
  fi
  local check
  if ! check=$("$checker" "$dir/trace.jsonl" 2>&1); then
    problems+=("trace: $(head -n 5 <<<"$check")")
  fi
  if [[ "$heap_at" != - ]]; then
    local heap
    heap=$(check_heap "$dir/trace.jsonl" "$heap_at") || problems+=("$heap")
    echo "$heap" >"$dir/heap"
  fi
  {
    local summary
    summary=$(tail -n 1 "$dir/stdout")
    if ((${#problems[@]} == 0)); then
      echo "ok   $name (${seconds}s) ${summary}"
    else
      echo "FAIL $name (${seconds}s) ${summary}"
      printf '     %s\n' "${problems[@]}"
      echo "     output: $dir"
    fi
  } >"$dir/result"
}

names=()
running=0
start() {
  names+=("$1")
  run "$@" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
}

began=$SECONDS
# The long ones first, so they do not end the soak alone.
for entry in "${continue_runs[@]}"; do
  read -r level levels <<<"$entry"
  start "continue-level$level-x$levels" Map3 --autoplay --seed 1 --level "$level" \
    --levels "$levels" --frames $((levels * frames_per_level))
done
for entry in "${script_runs[@]}"; do
  read -r seed level rounds <<<"$entry"
  mkdir -p "$out/scripts"
  script="$out/scripts/rounds$rounds.json"
  seconds=$(write_script "$rounds" "$script")
  start "script-seed$seed-level$level-x$rounds" home --script "$script" --seed "$seed" \
    --level "$level" --frames $((seconds * 60))
done
for level in 3 2 1; do
  # Spread out, so that a few seeds still reach far from the ones the tests use.
  for ((i = 0; i < seeds; ++i)); do
    seed=$((1 + i * 97))
    start "map$level-seed$seed" - --autoplay --seed "$seed" --level "$level" \
      --frames "$frames_per_level"
  done
done
wait

failed=0
for name in "${names[@]}"; do
  if [[ -f "$out/$name/result" ]]; then
    cat "$out/$name/result"
  else
    echo "FAIL $name: the run left no result (see $out/$name)"
  fi
  grep -qs '^ok' "$out/$name/result" || failed=$((failed + 1))
done
echo "soak: ${#names[@]} runs, $failed failed, $((SECONDS - began))s"
if ((failed == 0 && !keep_out)); then
  rm -rf "$out"
elif ((failed)); then
  echo "soak: the runs are kept in $out"
fi
((failed == 0))
