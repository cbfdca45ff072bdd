#!/usr/bin/env bash
# Installs the Debian packages Tasklume needs, only those that are missing.
#   scripts/install-deps.sh build   - what building the program needs
#   scripts/install-deps.sh test    - building plus everything the tests use
set -euo pipefail

build_packages=(
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev libpugixml-dev
  libx11-dev libxcb1-dev libxcb-keysyms1-dev libxkbcommon-dev
  # The sync password in the desktop's secret store; qtkeychain loads
  # libsecret only at run time, so nothing else would bring it.
  qtkeychain-qt6-dev libsecret-1-0
  libical-dev # repeat rules: the recurrence iterator
  pkgconf cmake g++ make ccache
  libgtest-dev libbenchmark-dev
)
run_packages=(
  xvfb xauth openbox
  qt6-wayland # a Wayland session without XWayland
)
test_packages=(
  xvfb xauth xdotool x11-utils x11-apps imagemagick trayer openbox
  dbus dbus-x11 poppler-utils sox desktop-file-utils libxml2-utils time python3
  clang libclang-rt-14-dev
  fonts-wqy-microhei # Chinese glyphs, so printed Chinese text can be read back
  python3-pyatspi at-spi2-core # the accessibility tree as screen readers read it
  weston xwayland qt6-wayland # a real Wayland compositor, with and without XWayland
  xdg-desktop-portal # the portal frontend the global hot key goes through in Wayland
  radicale python3-caldav openssl # a real CalDAV server, a second client, its certificate
  xandikos # a second real CalDAV server, with sync tokens and answers of its own
  gnome-keyring libsecret-tools # a real secret store, and secret-tool to fill it from a shell
)

wanted=("${build_packages[@]}")
case "${1:-build}" in
  build) ;;
  run) wanted+=("${run_packages[@]}") ;;
  test) wanted+=("${test_packages[@]}") ;;
  *) echo "usage: $0 build|run|test" >&2; exit 2 ;;
esac

# One query for all packages keeps the check quick when nothing is missing.
installed=" $({ dpkg-query -W -f='${Package}:${Status}\n' "${wanted[@]}" 2>/dev/null || true; } |
  sed -n 's/:install ok installed$//p' | tr '\n' ' ') "
missing=()
for package in "${wanted[@]}"; do
  [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
