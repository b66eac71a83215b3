#!/usr/bin/env bash
# Builds the benchmark programs (Release, build-bench/) and runs every one.
# Extra arguments go to each program; by default each benchmark repeats 10
# times and only the aggregates are shown. Every program ends with its FIGURE
# lines: the ratios against the baselines measured in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=ON >/dev/null
targets=$(sed -n 's/^velmora_bench(\(bench_[A-Za-z0-9_]*\).*/\1/p' bench/*.cmake)
# shellcheck disable=SC2086
cmake --build build-bench --parallel "$(nproc)" --target $targets
args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--benchmark_repetitions=10 --benchmark_report_aggregates_only=true)
fi
for t in $targets; do
  echo "== $t"
  # The cold start and the guide benchmark open windows: without a display it gets a virtual one.
  wrap=()
  if { [ "$t" = bench_coldStart ] || [ "$t" = bench_guideOpen ]; } && [ -z "${DISPLAY:-}" ] &&
    command -v xvfb-run >/dev/null; then
    wrap=(xvfb-run -a -s "-screen 0 1280x1024x24")
  fi
  "${wrap[@]}" "build-bench/bench/$t" "${args[@]}"
done
