// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games of the engine on the headless host: normal map, the computer on
// both sides, each game with its own seed. Reported as games per second.
#include <benchmark/benchmark.h>

#include <random>

#include "sim/sim.h"

namespace perna {
namespace {

// Whole games of the computer against itself. A rules-only run (perna-sim's
// report, the look-ahead) takes no time for what it shows; with the clock
// every pause is taken as the window takes it (perna-sim --clock, traces).
void PlayGames(benchmark::State& state, bool timeless) {
  uint64_t index = 0;
  long long turns = 0;
  for (auto _ : state) {
    Mt19937Rng rng(GameSeed(1, index++));
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
    host.SetTimeless(timeless);
    Game g(s, host, rng);
    host.Attach(&g);
    SetUpNewGame(g, {3, false, false});
    if (!host.PlayGame(2000)) state.SkipWithError("a game did not finish");
    turns += s.turnNumber - 1;
    benchmark::DoNotOptimize(s.players[0].position);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["games/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["turns/game"] =
      static_cast<double>(turns) / static_cast<double>(state.iterations());
}
void BM_HeadlessGame(benchmark::State& state) { PlayGames(state, true); }
BENCHMARK(BM_HeadlessGame)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
void BM_HeadlessGameWithClock(benchmark::State& state) { PlayGames(state, false); }
BENCHMARK(BM_HeadlessGameWithClock)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

// A fixed amount of plain work (a million 64-bit Mersenne twister draws), to
// tell a slower core or a busy neighbour from a slower engine.
void BM_ReferenceWork(benchmark::State& state) {
  for (auto _ : state) {
    std::mt19937_64 gen(42);
    uint64_t sum = 0;
    for (int i = 0; i < 1000000; ++i) sum += gen() >> 11;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReferenceWork)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace perna

BENCHMARK_MAIN();
