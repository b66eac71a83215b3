#!/usr/bin/env bash
# Sets everything up and runs every test, in this order:
#   the check that every outside command comes from the install list;
#   the check that every C++ source is as clang-format writes it (scripts/format.sh --check);
#   the whole suite (unit and window tests) built with clang, AddressSanitizer and
#   UndefinedBehaviorSanitizer in build-asan/, window tests under a virtual X server when there
#   is no display;
#   the concurrency tests under ThreadSanitizer in build-tsan/;
#   each fuzz target for VELMORA_FUZZ_SECONDS (30) seconds in build-fuzz/;
#   the programs and benchmarks in build/, and the Debian package check from it.
# Every build treats warnings as errors. At the end it prints each step's wall time.
# VELMORA_TEST_QUICK=1 skips the sanitizers and fuzzing: the whole suite runs in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
export VELMORA_WERROR=ON

phases=()
seconds=()
passed=0
failed=0
report() {
  echo "== wall time per step (load: $(uptime | sed 's/.*load average: //'))"
  local i total=0
  for i in "${!phases[@]}"; do
    printf '%-26s %5d s\n' "${phases[$i]}" "${seconds[$i]}"
    total=$((total + seconds[i]))
  done
  printf '%-26s %5d s\n' total "$total"
}
trap report EXIT

# step NAME COMMAND...: runs one step and records its wall time, also when it fails.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" || status=$?
  phases+=("$name")
  seconds+=($((SECONDS - start)))
  return "$status"
}

# in_display COMMAND...: window tests need an X server; a virtual one when there is none.
in_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    "$@"
  fi
}

# run_ctest DIR [ctest args...]: runs CTest in DIR, window tests on a display, and adds its
# counts to the closing line.
run_ctest() {
  local dir=$1 status=0
  shift
  in_display ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@" 2>&1 | tee "$dir/ctest.log" ||
    status=$?
  local counts
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' \
    "$dir/ctest.log")
  if [ -n "$counts" ]; then
    local failed_here total
    read -r failed_here total <<<"$counts"
    failed=$((failed + failed_here))
    passed=$((passed + total - failed_here))
  fi
  # With --repeat until-pass a test that failed once and then passed is named, never hidden.
  local once
  # (A skipped test is marked "***Skipped" too, and is no such test.)
  once=$(sed -n 's/.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*\(Failed\|Exception\|Timeout\).*/\1/p' \
    "$dir/ctest.log" | sort -u | tr '\n' ' ')
  if [ "$status" = 0 ] && [ -n "$once" ]; then
    echo "== passed on a second run in $dir: $once"
  fi
  return "$status"
}

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

step "install packages" scripts/install-deps.sh
step "check commands" scripts/check-commands.sh
step "format" scripts/format.sh --check

if [ -z "${VELMORA_TEST_QUICK:-}" ]; then
  step "build asan" env CC=clang CXX=clang++ scripts/build.sh build-asan \
    -DVELMORA_SANITIZE=address,undefined -DVELMORA_BUILD_BENCH=OFF
  # LeakSanitizer's end-of-run check now and then crashes on its own ("Tracer caught signal 11",
  # in its scan for pointers, at a range starting near address 0) in window programs whose checks
  # had all passed: a failed test runs once more.
  step "suite asan" run_ctest build-asan --repeat until-pass:2

  if grep -rqs 'LABELS.*concurrency' tests; then
    step "build tsan" env CC=clang CXX=clang++ VELMORA_BUILD_TARGET=tests_concurrency \
      scripts/build.sh build-tsan -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_UI=OFF \
      -DVELMORA_BUILD_BENCH=OFF
    step "suite tsan" run_ctest build-tsan -L concurrency
  fi

  step "fuzz" scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"

  # What the package installs, and the benchmarks; their tests ran above.
  step "build" env VELMORA_BUILD_TARGET="installed benchmarks" scripts/build.sh build
else
  step "build" scripts/build.sh build
  step "suite" run_ctest build
fi

step "package check" scripts/package-check.sh build
echo "ctest: $passed passed, $failed failed"
