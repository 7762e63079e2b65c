// The explorer's speed: frames of level 1 played at random, with the game's rules checked every
// frame and a fresh run from the next seed whenever one breaks a rule, against the same number of
// frames played by `glintvale run` (BM_ScenarioLevelFrames, scenario_bench.cpp).
#include <benchmark/benchmark.h>

#include "explore/play.hpp"
#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/scene_data.hpp"

namespace gv {
namespace {

constexpr std::uint64_t kFrames = 100'001;  // as many as BM_ScenarioLevelFrames plays

void BM_ExploreLevelFrames(benchmark::State& state) {
  bench::guarded(state, [&] {
    explore::Setup setup;
    setup.registry = &game_registry();
    setup.build =
        std::make_shared<const Build>(load_build(game_registry(), std::string(GLINTVALE_GAME_DIR) + "/build.json"));
    setup.scene = setup.build->index_of("Level1");
    for (auto _ : state) {
      std::uint64_t played = 0;
      for (std::uint64_t seed = 1; played < kFrames; ++seed) {
        explore::Random random(seed);
        played += explore::play(setup, kFrames - played, &random).frames;
      }
      benchmark::DoNotOptimize(played);
    }
  });
}

BENCHMARK(BM_ExploreLevelFrames)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  // Explored frames per second over `glintvale run` frames per second on level 1, one thread
  // each: the run's time over the exploration's for the same frames; goal >= 0.5.
  bench::ratio_figure("explore_frames_ratio", "BM_ScenarioLevelFrames", "BM_ExploreLevelFrames");
  return true;
}();

}  // namespace
}  // namespace gv
