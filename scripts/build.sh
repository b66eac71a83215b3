#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [DIR [extra cmake args...]]
# DIR defaults to build/; VELMORA_BUILD_TARGET builds one target instead of all.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" ${VELMORA_BUILD_TARGET:+--target "$VELMORA_BUILD_TARGET"}
