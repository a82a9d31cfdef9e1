#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [[ -x build/bin/perna-sugoroku ]]; then
  exec build/bin/perna-sugoroku "$@"
fi
echo "The game window is not built yet; playing 10 games without a window instead:"
exec build/bin/perna-sim --games 10 "$@"
