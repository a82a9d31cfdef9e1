#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages a set-up needs, or says what to install.
#   tools/deps.sh game   what building and running the game needs (./play.sh)
#   tools/deps.sh test   that and the test tools (./test.sh)
# PERNA_SKIP_DEPS=1 skips this step, for people who manage their own packages.
set -euo pipefail

GAME_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libpulse-dev libxcb1-dev
  libcli11-dev nlohmann-json3-dev
  fonts-ipafont-gothic gettext
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox x11-utils xdotool wmctrl
  pulseaudio pulseaudio-utils
  clang-14 libclang-rt-14-dev
  appstream desktop-file-utils
)

# What each set-up needs, for systems without Debian's packages.
GAME_REQUIREMENTS="a C++20 compiler (GCC 12 or later), CMake 3.25 or later, Ninja,
  Qt 6.4 or later (Core, Gui, Widgets, Svg; OpenGL headers),
  the PulseAudio client library with its headers (libpulse),
  CLI11 2.1 or later and nlohmann/json 3.11 or later (both header-only),
  the X client library XCB with its headers (libxcb),
  the IPA Gothic fonts (IPAGothic, IPAPGothic), GNU gettext (msgfmt, xgettext)"
TEST_REQUIREMENTS="GoogleTest with GoogleMock, Google Benchmark, Xvfb with xauth,
  openbox, xprop and xwininfo (x11-utils), xdotool, wmctrl,
  the PulseAudio daemon with pactl and parec,
  clang 14 with its libFuzzer runtime, appstreamcli, desktop-file-validate"

which=${1:-test}
case $which in
  game) packages=("${GAME_PACKAGES[@]}") ;;
  test) packages=("${GAME_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *)
    echo "usage: tools/deps.sh game|test" >&2
    exit 2
    ;;
esac

if [[ "${PERNA_SKIP_DEPS:-0}" == 1 ]]; then
  exit 0
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "This system has no dpkg, so the packages cannot be checked. You need:"
  echo "  $GAME_REQUIREMENTS"
  if [[ $which == test ]]; then
    echo "  and for the tests: $TEST_REQUIREMENTS"
  fi
  echo "Set PERNA_SKIP_DEPS=1 to skip this check. Carrying on."
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  else
    echo "Some packages are missing. Install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    echo "(or set PERNA_SKIP_DEPS=1 if you provide them another way)"
    exit 1
  fi
fi
