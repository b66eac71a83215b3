#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with.
# Idempotent: asks apt only for packages that are not installed yet.
# --list prints the package names and installs nothing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git ca-certificates clang clang-format ccache
  # the sanitizer and libFuzzer runtimes the fuzz build links (not pulled in without recommends)
  libclang-rt-14-dev
  # core libraries
  libssl-dev zlib1g-dev libzip-dev libcurl4-openssl-dev libsqlcipher-dev sqlcipher
  libsecret-1-dev nlohmann-json3-dev tzdata libssh-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev openssl python3 dbus gnome-keyring sqlite3
  # a real SSH peer for the install-over-SSH tests
  openssh-server openssh-client
  # window layer
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev qt6-webengine-dev libqrencode-dev
  libgl-dev libxcb1-dev fonts-inter gstreamer1.0-plugins-good gstreamer1.0-libav
  # a display for window tests on headless machines
  xvfb xauth
  # the Debian package (cpack reads the binaries' dependencies with file and
  # dpkg-shlibdeps), its desktop metadata, man page and shell completion checks
  file dpkg-dev appstream desktop-file-utils man-db bash-completion
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" = 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
