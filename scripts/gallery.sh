#!/usr/bin/env bash
# Sets everything up, builds, and renders every screen and panel of the window
# to PNG files (default folder: build/gallery/), under a virtual X server when
# there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-build/gallery}")
scripts/install-deps.sh
scripts/build.sh build
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
mkdir -p "$folder"
for program in velmora-gallery velmora-gallery-onboarding velmora-gallery-nodes velmora-update-gallery; do
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "build/ui/$program" "$folder"
  else
    "build/ui/$program" "$folder"
  fi
done
echo "gallery: $(find "$folder" -maxdepth 1 -name '*.png' | wc -l) pictures in $folder"
