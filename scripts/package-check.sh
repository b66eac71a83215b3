#!/usr/bin/env bash
# Builds the Debian package from a finished build tree (build/ by default), installs it as a
# user would, runs the installed programs with a throw-away home, checks the desktop metadata,
# the manual page and the bash completion, and removes the package again:
# scripts/package-check.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath "${1:-build}")
package=velmora-node-manager

sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
  echo "package check: $package is installed already; remove it first" >&2
  exit 1
fi

quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" = 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

rm -f "$dir/${package}"_*.deb
quietly cpack -G DEB --config "$dir/CPackConfig.cmake" -B "$dir"
debs=("$dir/${package}"_*.deb)

home=$(mktemp -d)
cleanup() {
  rm -rf "$home"
  quietly "${sudo_cmd[@]}" apt-get purge -y -q "$package"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
quietly "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${debs[0]}"

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$dir/CMakeCache.txt"; }
expected="$(cache_value CMAKE_PROJECT_VERSION)_$(cache_value VELMORA_COMMIT_ID)"
check_output() {
  if [ "$1" != "$2" ]; then
    echo "package check: expected \"$2\", got \"$1\"" >&2
    exit 1
  fi
}

check_output "$(HOME=$home XDG_DATA_HOME=$home/data /usr/bin/velmora --version)" "velmora $expected"
HOME=$home XDG_DATA_HOME=$home/data /usr/bin/velmora list
# Answered before any window-system set-up, so no display is needed.
check_output "$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/velmora-node-manager --version)" \
  "velmora-node-manager $expected"
# The window's update-check program runs where the package puts it (the core found through its
# RPATH); aimed at a closed port, it answers at once with the check's error.
answer_bytes=$(HOME=$home XDG_DATA_HOME=$home/data VELMORA_TARGET_DOMAIN=127.0.0.1:9 \
  /usr/lib/velmora/velmora-update-check | wc -c)
if [ "$answer_bytes" -eq 0 ]; then
  echo "package check: /usr/lib/velmora/velmora-update-check gave no answer" >&2
  exit 1
fi
# The manual page and the bash completion, where man and bash-completion look for them.
check_output "$(man -w velmora)" /usr/share/man/man1/velmora.1.gz
check_output "$(MANWIDTH=80 man --warnings velmora 2>&1 >/dev/null)" ""
check_output "$(bash -c 'source /usr/share/bash-completion/completions/velmora && complete -p velmora')" \
  "complete -F _velmora velmora"
for file in $(dpkg-query -L "$package" | grep -E '\.(metainfo\.xml|desktop)$'); do
  case $file in
    *.desktop) desktop-file-validate "$file" ;;
    *) appstreamcli validate --no-net "$file" >/dev/null ;;
  esac
done
echo "package check: $(basename "${debs[0]}") installs and runs"
