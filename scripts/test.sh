#!/usr/bin/env bash
# Sets everything up and runs every test, in this order:
#   the check that every outside command comes from the install list;
#   the check that every C++ source is as clang-format writes it (scripts/format.sh --check);
#   the build of build/ (programs, tests, benchmarks);
#   the unit tests built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/;
#   the concurrency tests under ThreadSanitizer in build-tsan/;
#   each fuzz target for VELMORA_FUZZ_SECONDS (30) seconds in build-fuzz/;
#   the Debian package check from build/;
#   the whole suite in build/ (window tests under a virtual X server when there is no display).
# Every build treats compiler warnings as errors. At the end it prints each step's wall time.
# VELMORA_TEST_QUICK=1 skips the sanitizer and fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
export VELMORA_WERROR=ON

phases=()
seconds=()
report() {
  echo "== wall time per step (load: $(uptime | sed 's/.*load average: //'))"
  local i total=0
  for i in "${!phases[@]}"; do
    printf '%-22s %5d s\n' "${phases[$i]}" "${seconds[$i]}"
    total=$((total + seconds[i]))
  done
  printf '%-22s %5d s\n' total "$total"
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

whole_suite() {
  export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
  [ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'cd build && ctest --output-on-failure -j2'
  else
    (cd build && ctest --output-on-failure -j2)
  fi
}

step "install packages" scripts/install-deps.sh
step "check commands" scripts/check-commands.sh
step "format" scripts/format.sh --check
step "build" scripts/build.sh build

if [ -z "${VELMORA_TEST_QUICK:-}" ]; then
  step "build asan" env VELMORA_BUILD_TARGET=tests_unit scripts/build.sh build-asan \
    -DVELMORA_SANITIZE=address,undefined -DVELMORA_BUILD_UI=OFF -DVELMORA_BUILD_BENCH=OFF
  step "unit asan" bash -c 'cd build-asan && ctest --output-on-failure -j"$(nproc)" -L unit'

  if grep -rqs 'LABELS.*concurrency' tests; then
    step "build tsan" env VELMORA_BUILD_TARGET=tests_concurrency scripts/build.sh build-tsan \
      -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_UI=OFF -DVELMORA_BUILD_BENCH=OFF
    step "concurrency tsan" bash -c 'cd build-tsan && ctest --output-on-failure -j"$(nproc)" -L concurrency'
  fi

  step "fuzz" scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"
fi

# Before the whole suite, so that its summary stays the run's last lines with the times.
step "package check" scripts/package-check.sh build
step "whole suite" whole_suite
