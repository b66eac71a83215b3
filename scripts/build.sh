#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [DIR [extra cmake args...]]
# DIR defaults to build/; VELMORA_BUILD_TARGET names the targets to build (separated by spaces)
# instead of all; VELMORA_WERROR=ON|OFF sets the tree's warnings-as-errors option.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# Rebuilds of the several build trees (and of other checkouts) reuse objects.
if command -v ccache >/dev/null; then
  settings+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  # A precompiled header is a new file in every fresh checkout, so ccache would miss every unit
  # compiled with one (all window code and tests, each clean-clone run); the cache wins instead.
  settings+=(-DVELMORA_PCH=OFF)
fi
[ -n "${VELMORA_WERROR:-}" ] && settings+=(-DVELMORA_WERROR="$VELMORA_WERROR")
targets=()
# shellcheck disable=SC2206 # one word per target name
[ -n "${VELMORA_BUILD_TARGET:-}" ] && targets=(--target ${VELMORA_BUILD_TARGET})
cmake -S . -B "$dir" -G Ninja "${settings[@]}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
