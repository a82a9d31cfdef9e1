#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the game as docs/performance.md reports it: the benchmarks, and the
# real program under Xvfb (start-up, peak memory, processor time while a
# person thinks and during a minute of play, wall time of the animations).
#
#   bench/measure.sh [--quick] [BUILD_DIR]      (BUILD_DIR defaults to build)
#
# Builds what it needs in BUILD_DIR first (after ./play.sh it is all there).
# --quick shortens every stage (fewer runs, 20 s of play) for a smoke check.
# Raw outputs go to BUILD_DIR/bench-results/; the summary goes to stdout.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
if [[ "${1:-}" == --quick ]]; then
  quick=1
  shift
fi
build=${1:-build}
out="$build/bench-results"
bin="$build/bin"

# ---- tools ----------------------------------------------------------------
need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
[[ -x /usr/bin/time ]] || need+=(time)
if ((${#need[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
  else
    echo "measure.sh needs: sudo apt-get install ${need[*]}" >&2
    exit 1
  fi
fi
tools/deps.sh >/dev/null

# ---- build ----------------------------------------------------------------
cmake -S . -B "$build" -G Ninja -DPERNA_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target perna-sugoroku perna_assets \
  perna-bench-engine perna-bench-view perna-bench-anim perna-minimal-window >/dev/null
mkdir -p "$out"

if ((quick)); then
  starts=5 play=20 idle=5 reps=2 rolls=3 walks=1 messages=2
else
  starts=15 play=60 idle=10 reps=5 rolls=10 walks=2 messages=5
fi

# ---- helpers --------------------------------------------------------------
median() { sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# Processor time of every thread of a process, in ns.
cpu_ns() {
  local total=0 run _
  for f in /proc/"$1"/task/*/schedstat; do
    read -r run _ <"$f" 2>/dev/null && total=$((total + run))
  done
  echo "$total"
}
now_ns() { date +%s%N; }
# Waits up to 60 s for a line containing $2 in file $1.
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "measure.sh: timed out waiting for '$2' in $1" >&2
  return 1
}
summary=()
say() {
  summary+=("$*")
  echo "$*"
}

# ---- the display ----------------------------------------------------------
xvfb_pid=
game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
: >"$out/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out/display" >/dev/null 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
  [[ -s "$out/display" ]] && break
  sleep 0.1
done
display=$(head -1 "$out/display")
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset PERNA_BENCH

echo "==== machine"
{
  echo "cpu: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores"
  echo "memory: $(free -g | awk '/^Mem:/ {print $2}') GiB"
  echo "kernel: $(uname -r)"
  echo "qt: $(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null || echo unknown)"
  echo "compiler: $(c++ --version | head -1)"
  echo "build: $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
  echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo none)"
  echo "display: Xvfb $DISPLAY, platform xcb"
} | tee "$out/machine.txt"

# ---- start-up -------------------------------------------------------------
echo "==== start-up to the first window painted ($starts runs each, alternating)"
startup_ms() {
  local t0 line
  t0=$(now_ns)
  line=$("$@" 2>/dev/null | grep -m1 'shown')
  echo "$(((${line##* } - t0) / 1000))" | awk '{printf "%.1f\n", $1 / 1000}'
}
: >"$out/startup_game.txt"
: >"$out/startup_minimal.txt"
# One of each first: fonts, libraries and pictures in the page cache.
startup_ms "$bin/perna-minimal-window" >/dev/null
PERNA_BENCH=startup startup_ms "$bin/perna-sugoroku" >/dev/null
for ((i = 0; i < starts; i++)); do
  startup_ms "$bin/perna-minimal-window" >>"$out/startup_minimal.txt"
  PERNA_BENCH=startup startup_ms "$bin/perna-sugoroku" >>"$out/startup_game.txt"
done
game_start=$(median <"$out/startup_game.txt")
minimal_start=$(median <"$out/startup_minimal.txt")
say "start-up: game $game_start ms, minimal Qt window $minimal_start ms, ratio $(awk -v a="$game_start" -v b="$minimal_start" 'BEGIN {printf "%.2f", a / b}') (target <= 1.5)"
rss_start=$(PERNA_BENCH=startup /usr/bin/time -f %M "$bin/perna-sugoroku" 2>&1 >/dev/null | tail -1)
rss_min=$(/usr/bin/time -f %M "$bin/perna-minimal-window" 2>&1 >/dev/null | tail -1)
say "peak memory at the title: game $((rss_start / 1024)) MB, minimal window $((rss_min / 1024)) MB"

# ---- waiting for a person -------------------------------------------------
# Starts the game in a PERNA_BENCH mode and waits for an announced wait.
start_game() {
  local mode=$1 until=$2
  PERNA_BENCH=$mode "$bin/perna-sugoroku" >"$out/run_$mode.txt" 2>&1 &
  game_pid=$!
  wait_for "$out/run_$mode.txt" "$until"
}
stop_game() {
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}
idle_cpu() {
  local mode=$1 what=$2 c0 x0 t0 c1 x1 t1
  start_game "$mode" "perna-bench: $what"
  sleep 2  # the last paints and deferred deletes of the way there
  c0=$(cpu_ns "$game_pid") x0=$(cpu_ns "$xvfb_pid") t0=$(now_ns)
  sleep "$idle"
  c1=$(cpu_ns "$game_pid") x1=$(cpu_ns "$xvfb_pid") t1=$(now_ns)
  stop_game
  say "$(awk -v w="$what" -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) \
    'BEGIN {printf "waiting at %s: %.3f %% of a core (Xvfb %.3f %%) over %.1f s (target < 1 %%)", w, 100 * c / t, 100 * x / t, t / 1e9}')"
}
echo "==== a person thinking"
idle_cpu menu "turn menu"
idle_cpu card "card choice"

# ---- a minute of play -----------------------------------------------------
echo "==== ${play} s of play, the computer on both sides, normal speed"
start_game com "perna-bench: turn menu"
c0=$(cpu_ns "$game_pid") x0=$(cpu_ns "$xvfb_pid") t0=$(now_ns)
sleep "$play"
c1=$(cpu_ns "$game_pid") x1=$(cpu_ns "$xvfb_pid") t1=$(now_ns)
hwm=$(awk '/^VmHWM/ {print $2}' /proc/"$game_pid"/status)
stop_game
turns=$(grep -c 'perna-bench: turn menu' "$out/run_com.txt" || true)
say "$(awk -v c=$((c1 - c0)) -v x=$((x1 - x0)) -v t=$((t1 - t0)) -v n="$turns" \
  'BEGIN {printf "play: %.2f %% of a core on average (Xvfb %.2f %%) over %.1f s, %d turn menus (target < 5 %%)", 100 * c / t, 100 * x / t, t / 1e9, n}')"
say "peak memory in play: $((hwm / 1024)) MB (VmHWM; target < 80 MB)"

# ---- animations -----------------------------------------------------------
echo "==== animations at time scale 1 (nominal ms, wall ms)"
"$bin/perna-bench-anim" --rolls "$rolls" --walks "$walks" --messages "$messages" \
  >"$out/anim.txt" 2>/dev/null
for what in roll step message; do
  say "$(awk -v w="$what" '$1 == w {n++; d = 100 * ($3 - $2) / $2; s += d; if (d > m || n == 1) m = d; nom += $2; wall += $3}
    END {printf "%s: %d runs, nominal %.0f ms, wall %.1f ms on average, %+.2f %% on average, %+.2f %% at most (target within 5 %%)", w, n, nom / n, wall / n, s / n, m}' "$out/anim.txt")"
done

# ---- benchmarks -----------------------------------------------------------
# On each core in turn: on a shared machine one core can be slower than the
# other for minutes (a busy neighbour); BM_ReferenceWork shows it.
echo "==== benchmarks (medians of $reps repetitions, on each core)"
bench() {
  local name=$1
  shift
  "$@" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_out="$out/$name.csv" --benchmark_out_format=csv >"$out/$name.txt" 2>/dev/null
  cat "$out/$name.txt"
}
# Median real time of a benchmark in a CSV, in ns.
ns_of() {
  awk -F, -v n="$2_median" '{name = $1; gsub(/"/, "", name); sub(/\/min_time:[0-9.]+/, "", name)}
    name == n {u = $5; gsub(/"/, "", u); f = u == "us" ? 1e3 : u == "ms" ? 1e6 : u == "s" ? 1e9 : 1;
    printf "%.1f\n", $3 * f}' "$out/$1.csv"
}
for ((core = 0; core < $(nproc); core++)); do
  QT_QPA_PLATFORM=offscreen bench "view-cpu$core" taskset -c "$core" "$bin/perna-bench-view"
  bench "engine-cpu$core" taskset -c "$core" "$bin/perna-bench-engine"
  copy=$(ns_of "view-cpu$core" BM_Copy800x300)
  scene=$(ns_of "view-cpu$core" BM_BattleScene)
  game=$(ns_of "engine-cpu$core" BM_HeadlessGame)
  ref=$(ns_of "engine-cpu$core" BM_ReferenceWork)
  say "$(awk -v c="$core" -v s="$scene" -v k="$copy" 'BEGIN {printf "core %d: battle scene %.1f us, plain 800x300 copy %.1f us, ratio %.1f (targets < 300 us, <= 10)", c, s / 1e3, k / 1e3, s / k}')"
  say "$(awk -v c="$core" -v t="$game" -v r="$ref" 'BEGIN {printf "core %d: headless engine %.0f games/s (%.1f us a game; target >= 5000), reference work %.2f ms", c, 1e9 / t, t / 1e3, r / 1e6}')"
done

echo
echo "==== summary"
printf '%s\n' "${summary[@]}" | tee "$out/summary.txt"
