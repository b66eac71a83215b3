#!/usr/bin/env bash
# Checks that every outside command the scripts and tests call is brought by
# scripts/install-deps.sh, not merely present on this machine: each command's
# owning Debian package must be in the install list, among its dependencies,
# or part of a minimal Debian root (essential or priority "required").
# Catches a missing install step on a machine that happens to have the tool.
set -euo pipefail
cd "$(dirname "$0")/.."

commands=(
  # building
  cmake ctest cpack ninja git pkg-config c++ clang clang++ clang-format ccache
  # the whole suite under a virtual display
  xvfb-run Xvfb xauth
  # the Debian package step
  file dpkg-shlibdeps dpkg-deb desktop-file-validate appstreamcli man
  # tests and tools that run outside programs
  python3 openssl sqlite3 dbus-daemon gnome-keyring-daemon nm sshd ssh-keygen ssh-agent ssh-add
)

mapfile -t listed < <(scripts/install-deps.sh --list)
system_path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
closure=$(apt-cache depends --recurse --important --no-recommends --no-suggests \
  --no-conflicts --no-breaks --no-replaces --no-enhances "${listed[@]}" 2>/dev/null |
  sed -n 's/^[ |]*\(Pre\)\{0,1\}Depends: //p; /^[a-z0-9]/p' | tr -d '<>' | sort -u)

failed=0
for c in "${commands[@]}"; do
  path=$(PATH=$system_path command -v "$c" || true)
  if [ -z "$path" ]; then
    echo "check-commands: '$c' is not installed after scripts/install-deps.sh" >&2
    failed=1
    continue
  fi
  owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -1 | cut -d: -f1 || true)
  [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1 || true)
  if [ -z "$owner" ]; then
    echo "check-commands: '$c' ($path) comes from no Debian package" >&2
    failed=1
    continue
  fi
  read -r essential priority < <(dpkg-query -W -f='${Essential} ${Priority}\n' "$owner")
  if [ "$essential" = yes ] || [ "$priority" = required ]; then continue; fi
  if ! grep -qxF "$owner" <<<"$closure"; then
    echo "check-commands: '$c' comes from package '$owner', which scripts/install-deps.sh does not install" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "check-commands: all ${#commands[@]} commands come from the install list"
exit "$failed"
