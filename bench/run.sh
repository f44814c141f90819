#!/usr/bin/env bash
# Builds the benchmarks in a release build and runs every one on a single core, keeping each
# program's JSON report; then redraws the frame-cost plot from frame_bench's report.
#
#   bench/run.sh                       # build/bench, core 0
#   BUILD_DIR=/tmp/b CORE=3 bench/run.sh
#   bench/run.sh --benchmark_filter=BM_Frame   # extra flags go to every program
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build/bench}"
core="${CORE:-0}"
min_time="${MIN_TIME:-1}"       # seconds per benchmark, where the benchmark sets none itself
repetitions="${REPETITIONS:-3}" # frame_bench only: its figure is the median of these
results="${RESULTS_DIR:-$build/results}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSHARDKEEP_TESTS=OFF \
  -DSHARDKEEP_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
mkdir -p "$results"

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "machine: $(nproc) cores, $cpu"
echo "core: $core; $(date -u '+%Y-%m-%d %H:%M UTC')"
for source in "$root"/bench/*_bench.cpp; do
  name="$(basename "$source" .cpp)"
  flags=(--benchmark_min_time="$min_time" --benchmark_out="$results/$name.json"
         --benchmark_out_format=json)
  if [[ "$name" == frame_bench ]]; then
    flags+=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
  fi
  echo "== $name"
  # The game logs to stderr (pool growth and the like); the figures are on stdout.
  taskset -c "$core" "$build/$name" "${flags[@]}" "$@" 2>"$results/$name.log"
done

python3 "$root/tools/plot_frame_cost.py" "$results/frame_bench.json" \
  "$root/docs/perf/frame_cost.svg"
