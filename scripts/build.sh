#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [DIR [extra cmake args...]]
# DIR defaults to build/; VELMORA_BUILD_TARGET builds one target instead of all;
# VELMORA_WERROR=ON|OFF sets the tree's warnings-as-errors option.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
launcher=()
# Rebuilds of the several build trees (and of other checkouts) reuse objects.
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
werror=()
[ -n "${VELMORA_WERROR:-}" ] && werror=(-DVELMORA_WERROR="$VELMORA_WERROR")
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${werror[@]}" "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" ${VELMORA_BUILD_TARGET:+--target "$VELMORA_BUILD_TARGET"}
