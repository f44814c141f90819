#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for a bounded time from a scratch copy of its seed corpus.
#
#   bash scripts/fuzz.sh [--seconds N] [--jobs N] [TARGET...]
#
# TARGET is a name from tests/fuzz (map_layout, ui_layout, data_asset, prefs, input_script,
# json_utility_array); without one every target runs, N seconds each (default 30), as many at
# once as --jobs (default: the number of cores, which also builds). The committed corpus is
# never changed. Exits non-zero on any finding (crash, sanitizer report, leak, timeout, memory
# limit, or a refused input without a message naming what is wrong) and says where the input
# that caused it was saved; rerun that input alone with: <build>/tests/fuzz/<target>_fuzz FILE.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${SHARDKEEP_FUZZ_BUILD_DIR:-$repo/build/fuzz}"
seconds=30
jobs="$(nproc)"
targets=()

usage() {
  sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
  exit "${1:-2}"
}
while (($# > 0)); do
  case "$1" in
    --seconds) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; seconds="$2"; shift 2 ;;
    --jobs) [[ $# -ge 2 && "$2" =~ ^[1-9][0-9]*$ ]] || usage; jobs="$2"; shift 2 ;;
    -h | --help) usage 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; usage ;;
    *) targets+=("$1"); shift ;;
  esac
done

all_targets=()
for source in "$repo"/tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$source" .cpp)"
  all_targets+=("${name%_fuzz}")
done
((${#targets[@]} > 0)) || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [[ ! -f "$repo/tests/fuzz/${target}_fuzz.cpp" ]]; then
    echo "fuzz.sh: no target '$target'; there are: ${all_targets[*]}" >&2
    exit 2
  fi
done

source "$repo/scripts/deps.sh"
shardkeep_install_deps

cmake -S "$repo" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DSHARDKEEP_FUZZ=ON -DSHARDKEEP_TESTS=OFF -DSHARDKEEP_SANITIZE=OFF \
  -DSHARDKEEP_BENCH=OFF >/dev/null
build_targets=()
for target in "${targets[@]}"; do build_targets+=(--target "${target}_fuzz"); done
cmake --build "$build" -j"$jobs" "${build_targets[@]}"

# Working corpora and the targets' scratch files live here and go when the run ends.
work="$(mktemp -d "${TMPDIR:-/tmp}/shardkeep-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT
scratch="$work/tmp"
# Writes by the targets cost nothing in memory, where the system has a place for that.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  scratch="$(mktemp -d /dev/shm/shardkeep-fuzz.XXXXXX)"
  trap 'rm -rf "$work" "$scratch"' EXIT
fi
mkdir -p "$scratch"
findings="$build/findings"
mkdir -p "$findings"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One target, its output to its log and its exit status to a file beside it.
run_target() {
  local target="$1" corpus="$work/corpus/$1"
  mkdir -p "$corpus" "$findings/$target"
  cp "$repo/tests/fuzz/corpus/$target/"* "$corpus/"
  local status=0
  TMPDIR="$scratch" "$build/tests/fuzz/${target}_fuzz" "$corpus" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -dict="$repo/tests/fuzz/json.dict" -artifact_prefix="$findings/$target/" \
    >"$work/$target.log" 2>&1 || status=$?
  echo "$status" >"$work/$target.status"
}

# Each fuzzer is one thread: as many run at once as there are jobs.
echo "fuzz: ${targets[*]}, ${seconds}s each, $jobs at a time"
for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  log="$work/$target.log"
  status="$(cat "$work/$target.status" 2>/dev/null || echo "no status")"
  if [[ "$status" == 0 ]]; then
    echo "fuzz: $target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
    continue
  fi
  failed+=("$target")
  cp "$log" "$findings/$target/fuzz.log"
  # The sanitizer's report and libFuzzer's own lines say what happened and where it saved it.
  tail -n 60 "$log" >&2
  saved="$(grep -oE "written to [^ ]+" "$log" | awk '{print $NF}' | tail -n 1 || true)"
  echo "fuzz: $target found a fault (exit $status); the input is saved in" \
    "${saved:-$findings/$target/}, the whole output in $findings/$target/fuzz.log" >&2
  echo "fuzz: rerun it with: $build/tests/fuzz/${target}_fuzz ${saved:-<file>}" >&2
done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: no findings in ${targets[*]}"
