#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/) and runs them.
#   scripts/fuzz.sh [SECONDS] [TARGET]
#       short run (CI): SECONDS per target (default 60); the repository's
#       corpus is only read, new inputs stay in build-fuzz/corpus/.
#   scripts/fuzz.sh --long SECONDS [--runs N] [TARGET]
#       long run: until SECONDS or N executions per target, then the inputs
#       that reach new coverage are merged into fuzz/corpus/<name>/.
#   scripts/fuzz.sh --seeds
#       remakes the generated seeds (fuzz/corpus/*/gen-*) with the project's code.
# TARGET is fuzz_<name> or <name>. Each target reads fuzz/corpus/<name>/ and
# fuzz/dict/<name>.dict; targets run side by side, one per core (VELMORA_FUZZ_JOBS
# changes it); a crash fails the script and leaves the input in
# build-fuzz/artifacts/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0" >&2
  exit 2
}

mode=short seconds=60 runs='' only=''
case "${1:-}" in
  --seeds)
    [ $# -eq 1 ] || usage
    mode=seeds ;;
  --long)
    [ $# -ge 2 ] || usage
    mode=long seconds=$2
    shift 2
    if [ "${1:-}" = --runs ]; then
      [ $# -ge 2 ] || usage
      runs=$2
      shift 2
    fi
    only=${1:-} ;;
  -*) usage ;;
  *)
    seconds=${1:-60}
    only=${2:-} ;;
esac
only=${only#fuzz_}

configure_and_build() {
  CC=clang CXX=clang++ VELMORA_BUILD_TARGET=$1 scripts/build.sh build-fuzz -DVELMORA_BUILD_FUZZ=ON \
    -DVELMORA_BUILD_UI=OFF -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
}

if [ "$mode" = seeds ]; then
  configure_and_build velmora-fuzz-seeds
  build-fuzz/fuzz/seedgen/velmora-fuzz-seeds fuzz/corpus
  exit 0
fi

configure_and_build fuzz_targets

# Files and bytes of a corpus folder.
corpus_size() {
  echo "$(find "$1" -maxdepth 1 -type f | wc -l) files, $(cat "$1"/* 2>/dev/null | wc -c) bytes"
}

# fuzz_one NAME: runs one target and, in long mode, merges what it found into the repository's
# corpus; its report goes to build-fuzz/fuzz_NAME.report, shown when all targets are done.
fuzz_one() {
  local name=$1
  local target=build-fuzz/fuzz/fuzz_$name corpus=fuzz/corpus/$name work=build-fuzz/corpus/$name
  local artifacts=build-fuzz/artifacts/$name/ log=build-fuzz/fuzz_$name.log
  mkdir -p "$corpus" "$work" "$artifacts"
  local options=(-rss_limit_mb=2048 -artifact_prefix="$artifacts" -print_final_stats=1)
  [ -f "fuzz/dict/$name.dict" ] && options+=(-dict="fuzz/dict/$name.dict")
  [ -n "$runs" ] && options+=(-runs="$runs")
  local before
  before=$(corpus_size "$corpus")

  echo "-- fuzz_$name ($mode, ${seconds}s${runs:+ or $runs runs})"
  local start=$SECONDS
  # CPU seconds too: on a shared machine the wall clock says more about the
  # other programs than about the target.
  local TIMEFORMAT='%U %S'
  if ! { time "$target" -max_total_time="$seconds" "${options[@]}" "$work" "$corpus" 2>"$log"; } \
    2>"build-fuzz/fuzz_$name.cpu"; then
    tail -50 "$log"
    echo "fuzz_$name failed after $((SECONDS - start)) s; the input is in $artifacts" >&2
    return 1
  fi
  local elapsed=$((SECONDS - start)) cpu runs_done rate
  cpu=$(awk '{ printf "%.0f", $1 + $2 }' "build-fuzz/fuzz_$name.cpu")
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true
  runs_done=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  echo "   $runs_done executions in $elapsed s ($rate exec/s), $cpu s of CPU"

  if [ "$mode" = long ]; then
    # Only inputs that reach code the repository's corpus does not go in.
    # Without hit counts as features the folder keeps a few hundred inputs
    # instead of thousands; the counts are found again within seconds.
    "$target" -merge=1 -use_counters=0 -rss_limit_mb=2048 "$corpus" "$work" \
      2>"build-fuzz/fuzz_$name.merge.log" || {
      tail -20 "build-fuzz/fuzz_$name.merge.log"
      return 1
    }
    echo "   fuzz/corpus/$name: $before before, $(corpus_size "$corpus") after"
  fi
}

shopt -s nullglob
names=()
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  name=${name#fuzz_}
  [ -n "$only" ] && [ "$name" != "$only" ] && continue
  names+=("$name")
done
if [ ${#names[@]} = 0 ]; then
  echo "no fuzz target named ${only:-any}" >&2
  exit 1
fi

# Each target is single-threaded: with one per core the run takes a fraction of the wall time.
jobs=${VELMORA_FUZZ_JOBS:-$(nproc)}
for name in "${names[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  {
    status=0
    fuzz_one "$name" >"build-fuzz/fuzz_$name.report" 2>&1 || status=$?
    echo "$status" >"build-fuzz/fuzz_$name.status"
  } &
done
wait
failed=0
for name in "${names[@]}"; do
  cat "build-fuzz/fuzz_$name.report"
  [ "$(cat "build-fuzz/fuzz_$name.status")" = 0 ] || failed=1
done
exit "$failed"
