#!/usr/bin/env bash
# Sets everything up and runs every test: the sanitizer build of the unit tests,
# the thread-sanitizer concurrency tests, the fuzz targets for a bounded time,
# then the whole suite (window tests under a virtual X server when there is no
# display), then builds, installs and removes the Debian package from build/.
# VELMORA_TEST_QUICK=1 skips the sanitizer and fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-commands.sh

scripts/build.sh build

if [ -z "${VELMORA_TEST_QUICK:-}" ]; then
  echo "== unit tests with AddressSanitizer + UndefinedBehaviorSanitizer"
  VELMORA_BUILD_TARGET=tests_unit scripts/build.sh build-asan -DVELMORA_SANITIZE=address,undefined -DVELMORA_BUILD_UI=OFF \
    -DVELMORA_BUILD_BENCH=OFF
  (cd build-asan && ctest --output-on-failure -j"$(nproc)" -L unit)

  if grep -rqs 'LABELS.*concurrency' tests; then
    echo "== concurrency tests with ThreadSanitizer"
    VELMORA_BUILD_TARGET=tests_concurrency scripts/build.sh build-tsan -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_UI=OFF \
      -DVELMORA_BUILD_BENCH=OFF
    (cd build-tsan && ctest --output-on-failure -j"$(nproc)" -L concurrency)
  fi

  echo "== fuzz targets, ${VELMORA_FUZZ_SECONDS:-30} s each"
  scripts/fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"
fi

# Before the whole suite, so that its summary stays the run's last word.
echo "== Debian package"
scripts/package-check.sh build

echo "== whole suite"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'cd build && ctest --output-on-failure -j2'
else
  (cd build && ctest --output-on-failure -j2)
fi
