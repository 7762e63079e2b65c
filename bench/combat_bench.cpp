// Combat figure: one frame of a wave counter, in a scene of 100,000 objects over one of 100, with
// the same 50 enemies. The counter counts the active "Enemy" objects every frame, so its frame
// must not grow with the scene.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"

namespace gv {
namespace {

// Both scenes hold this many enemies plus six fixed objects, 56 in all, so the scene of 100 gets
// 44 fillers and the scene of 100,000 gets 99,944.
constexpr int kEnemies = 50;

struct WaveScene {
  std::unique_ptr<Game> game;
  explicit WaveScene(int objects) {
    json list = json::array();
    list.push_back({{"name", "Boss"},
                    {"components",
                     {{{"type", "Phase_one"}, {"enabled", false}}, {{"type", "Phase_seconed"}, {"enabled", false}}}}});
    list.push_back({{"name", "BossAnim"}, {"components", {{{"type", "Animator"}}}}});
    list.push_back({{"name", "Barrier"}, {"components", {{{"type", "Animator"}}}}});
    list.push_back({{"name", "Nap"}});
    list.push_back({{"name", "Count"}, {"components", {{{"type", "Label"}}}}});
    // The field values are names of objects in this same list, so renaming one there means
    // renaming it here; Phase_one_Enemy names the Wave object itself.
    list.push_back({{"name", "Wave"},
                    {"components",
                     {{{"type", "Phase_one_Enemeis"},
                       {"fields",
                        {{"countenemy", "Count"},
                         {"BossBarier", "Barrier"},
                         {"BossEnemy", "BossAnim"},
                         {"Phase1script", "Boss"},
                         {"Phase2script", "Boss"},
                         {"Phase_one_Enemy", "Wave"},
                         {"BossSleep", "Nap"}}}}}}});
    for (int i = 0; i < kEnemies; ++i) list.push_back({{"name", "Enemy" + std::to_string(i)}, {"tag", "Enemy"}});
    // Starting at the current list size makes `objects` the total rather than the number of
    // fillers. Neither filler tag is "Enemy", so the expected count stays 50 at both sizes.
    for (int i = static_cast<int>(list.size()); i < objects; ++i)
      list.push_back({{"name", "Thing" + std::to_string(i)}, {"tag", i % 2 ? "Untagged" : "Ground"}});
    Build build;
    build.scenes.push_back(parse_scene(game_registry(), {{"name", "Wave"}, {"objects", list}}, "wave scene"));
    game = std::make_unique<Game>(game_registry(), std::move(build), "/nonexistent/glintvale-bench");
    game->load_scene(0);
    // One frame runs before the check because the label is read for what the counter wrote; it
    // also keeps the first frame after loading out of the timings.
    game->step();
    if (game->find("Count")->get_component<Label>()->text != "Enemies: " + std::to_string(kEnemies))
      throw std::logic_error("the counter did not count the wave");
  }
};

void wave_frame(benchmark::State& state, WaveScene& scene) {
  for (auto _ : state) scene.game->step();
}
void BM_WaveCounterFrameOf100000(benchmark::State& state) {
  // Static, so the scene is built on the first call, before the timed loop starts, and later
  // repetitions step the same game on.
  static WaveScene scene(100000);
  wave_frame(state, scene);
}
void BM_WaveCounterFrameOf100(benchmark::State& state) {
  static WaveScene scene(100);
  wave_frame(state, scene);
}

BENCHMARK(BM_WaveCounterFrameOf100000);
BENCHMARK(BM_WaveCounterFrameOf100);

// Runs during static initialisation, so the figure is listed before main reads the list. A result
// near 1 means the larger scene adds no cost per frame.
const bool registered = [] {
  bench::ratio_figure("wave_counter_scaling", "BM_WaveCounterFrameOf100000", "BM_WaveCounterFrameOf100");
  return true;
}();

}  // namespace
}  // namespace gv
