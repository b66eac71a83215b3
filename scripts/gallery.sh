#!/usr/bin/env bash
# Sets everything up, builds, and renders every screen and panel of the window
# to PNG files (default folder: build/gallery/), under a virtual X server when
# there is no display; then once more at a device pixel ratio of 2 (a high-DPI
# screen) into the folder's scale2/ subfolder.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath -m "${1:-build/gallery}")
scripts/install-deps.sh
scripts/build.sh build
[ "$(id -u)" = 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
run_all() {  # output folder, scale factor, virtual screen size
  mkdir -p "$1"
  for program in velmora-gallery velmora-gallery-onboarding velmora-gallery-nodes velmora-update-gallery; do
    if [ -z "${DISPLAY:-}" ]; then
      QT_SCALE_FACTOR=$2 xvfb-run -a -s "-screen 0 $3x24" "build/ui/$program" "$1"
    else
      QT_SCALE_FACTOR=$2 "build/ui/$program" "$1"
    fi
  done
  echo "gallery: $(find "$1" -maxdepth 1 -name '*.png' | wc -l) pictures in $1"
}
run_all "$folder" 1 1280x1024
# The largest window (850 × 800) at scale 2 needs a screen of 1700 × 1600 pixels.
run_all "$folder/scale2" 2 2560x2048
