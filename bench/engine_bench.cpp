// Whole games of the engine on the headless host: normal map, the computer on
// both sides, each game with its own seed. Reported as games per second.
#include <benchmark/benchmark.h>

#include "sim/sim.h"

namespace perna {
namespace {

void BM_HeadlessGame(benchmark::State& state) {
  uint64_t index = 0;
  long long turns = 0;
  for (auto _ : state) {
    Mt19937Rng rng(GameSeed(1, index++));
    GameState s;
    InitFixedTables(s);
    HeadlessHost host(s);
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
BENCHMARK(BM_HeadlessGame)->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace perna

BENCHMARK_MAIN();
