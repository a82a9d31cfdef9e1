#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test:
#   1. the test suite (engine, assets, view, screens) on a normal build;
#   2. a soak slice of whole games with every invariant checked;
#   3. bounded fuzzing runs of the save-file, game record and settings readers;
#   4. the whole test suite again under AddressSanitizer and UBSan.
# PERNA_QUICK=1 runs step 1 only; PERNA_SKIP_DEPS=1 skips the package step.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

step() { printf '\n==== %s\n' "$*"; }

step "build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPERNA_BUILD_TESTS=ON -DPERNA_BUILD_BENCH=ON >/dev/null
cmake --build build -j"$jobs"

step "test suite"
ctest --test-dir build --output-on-failure --timeout 300 -j"$jobs"

if [[ "${PERNA_QUICK:-0}" == 1 ]]; then
  exit 0
fi

step "soak slice: whole games with invariant checks"
for map in short normal long; do
  build/bin/perna-sim --check --games 1000 --map "$map" --seed 11 >/dev/null
done
build/bin/perna-sim --check --games 1000 --player0 random --seed 12 >/dev/null
echo "4000 games, no invariant broken"

step "fuzzing the save-file reader (60 s)"
cmake -S . -B build-fuzz -G Ninja -DPERNA_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$jobs"
corpus=$(mktemp -d)
build-fuzz/bin/fuzz_save_file -max_total_time=60 -print_final_stats=1 \
  "$corpus" tests/fuzz/corpus 2>&1 | grep -E '^(Done|stat::number_of_executed_units)'
rm -rf "$corpus"

step "fuzzing the game record reader (60 s)"
corpus=$(mktemp -d)
build-fuzz/bin/fuzz_record -max_total_time=60 -max_len=4096 -print_final_stats=1 \
  "$corpus" tests/fuzz/record_corpus 2>&1 | grep -E '^(Done|stat::number_of_executed_units)'
rm -rf "$corpus"

step "fuzzing the settings reader (30 s)"
corpus=$(mktemp -d)
build-fuzz/bin/fuzz_settings -max_total_time=30 -max_len=1024 -print_final_stats=1 \
  "$corpus" tests/fuzz/settings_corpus 2>&1 | grep -E '^(Done|stat::number_of_executed_units)'
rm -rf "$corpus"

step "fuzzing the network message reader (30 s)"
corpus=$(mktemp -d)
build-fuzz/bin/fuzz_wire -max_total_time=30 -max_len=1100 -print_final_stats=1 \
  "$corpus" tests/fuzz/wire_corpus 2>&1 | grep -E '^(Done|stat::number_of_executed_units)'
rm -rf "$corpus"

step "test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPERNA_SANITIZE=ON \
  -DPERNA_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --timeout 900 -j"$jobs"
