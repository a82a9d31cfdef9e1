#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the game needs, builds the game alone (no tests, benchmarks or
# fuzzer) and starts it. PERNA_SKIP_DEPS=1 skips the package step.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh game
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPERNA_BUILD_TESTS=OFF -DPERNA_BUILD_BENCH=OFF -DPERNA_FUZZ=OFF >/dev/null
cmake --build build -j"$(nproc)" --target perna-sugoroku
exec build/bin/perna-sugoroku "$@"
