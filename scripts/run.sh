#!/usr/bin/env bash
# Sets everything up, builds and starts Velmora Node Manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
if [ -x build/ui/velmora-node-manager ]; then
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run it inside one, e.g. xvfb-run -a scripts/run.sh (or log in to a desktop)." >&2
    exit 1
  fi
  [ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
  exec build/ui/velmora-node-manager "$@"
elif [ -x build/core/velmora ]; then
  exec build/core/velmora "${@:---help}"
else
  echo "Built; the application itself is not part of this build yet." >&2
fi
