// The scenario runner's figures over the sample game's first level: what the runner adds to a bare
// frame loop over the same scene, frames per second of one core, and whether memory stays flat as
// a run grows longer.
#include <benchmark/benchmark.h>
#include <stdlib.h>  // mkdtemp

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/game.hpp"
#include "scenario/scenario.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;

const std::string kGame = GLINTVALE_GAME_DIR;

// A fresh folder under the temp folder, removed with its content at the end of its scope.
class Scratch {
 public:
  Scratch() : path_((fs::temp_directory_path() / "glintvale-bench-XXXXXX").string()) {
    if (!::mkdtemp(path_.data())) throw std::runtime_error("cannot make a folder under " + fs::temp_directory_path().string());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A scenario of `frames` frames in Level1 after its first: the runner's loop at its plainest.
std::string level_scenario(const Scratch& dir, std::int64_t frames) {
  const std::string file = dir.path() + "/level.json";
  std::ofstream(file) << R"({"build": ")" << kGame << R"(/build.json", "scene": "Level1", "steps": [
    {"do": "frames", "count": 1}, {"do": "frames", "count": )"
                      << frames << "}]}";
  return file;
}

// One quiet run on a fresh data folder; its wall-clock seconds.
double run_scenario(std::int64_t frames) {
  Scratch dir;
  scenario::Options o;
  o.scenario = level_scenario(dir, frames);
  o.data = dir.path() + "/data";
  o.quiet = true;
  std::ostringstream out, err;
  const auto start = std::chrono::steady_clock::now();
  if (scenario::run(game_registry(), o, out, err) != scenario::exit_passed) throw std::runtime_error(err.str());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr std::int64_t kFrames = 100'000;

void BM_ScenarioLevelFrames(benchmark::State& state) {
  bench::guarded(state, [&] {
    for (auto _ : state) run_scenario(kFrames);
  });
}

// The same frames stepped by hand over the same scene and data folder settings.
void BM_BareLevelFrames(benchmark::State& state) {
  bench::guarded(state, [&] {
    for (auto _ : state) {
      Scratch dir;
      Game game(game_registry(), load_build(game_registry(), kGame + "/build.json"), dir.path());
      game.data().remember_presence(true);
      game.load_scene("Level1");
      for (std::int64_t i = 0; i <= kFrames; ++i) game.step();
      benchmark::DoNotOptimize(game.frame_count());
    }
  });
}

BENCHMARK(BM_ScenarioLevelFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLevelFrames)->Unit(benchmark::kMillisecond);

// ---- a steady frame of level 1 against its component bodies called by hand ----

struct Level1 {
  Scratch dir;
  Game game{game_registry(), load_build(game_registry(), kGame + "/build.json"), dir.path()};
  std::vector<Component*> live;  // components enabled and awake on active objects
  explicit Level1() {
    game.data().remember_presence(true);
    game.load_scene("Level1");
    game.run_frames(60);  // loaded, started and settled
    for (GameObject* o : game.objects())
      for (const auto& c : o->components())
        if (c->live()) live.push_back(c.get());
    if (live.empty()) throw std::logic_error("level 1 has no live component");
  }
};

Level1& stepped_level() {
  static Level1 level;
  return level;
}

void BM_Level1Frame(benchmark::State& state) {
  bench::guarded(state, [&] {
    Level1& level = stepped_level();
    for (auto _ : state) level.game.step();
  });
}

// The same bodies in a plain loop, per-frame then late per-frame, on a level of their own.
void BM_Level1BodiesByHand(benchmark::State& state) {
  bench::guarded(state, [&] {
    static Level1 level;
    std::vector<Component*> updates, lates;
    for (Component* c : level.live) {
      if (c->type().has_update) updates.push_back(c);
      if (c->type().has_late) lates.push_back(c);
    }
    for (auto _ : state) {
      for (Component* c : updates) c->update();
      for (Component* c : lates) c->late_update();
      benchmark::ClobberMemory();
    }
  });
}

void BM_EmptyFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    Build build;
    build.scenes.push_back(parse_scene(game_registry(), {{"name", "Empty"}, {"objects", json::array()}}, "empty"));
    Scratch dir;
    Game game(game_registry(), std::move(build), dir.path());
    game.load_scene(0);
    game.step();
    for (auto _ : state) game.step();
  });
}

BENCHMARK(BM_Level1Frame);
BENCHMARK(BM_Level1BodiesByHand);
BENCHMARK(BM_EmptyFrame);

// A million frames through the runner, the median of three runs.
double frames_per_second() {
  return 1'000'000 / bench::median_of(3, [] { return run_scenario(1'000'000); });
}

// Peak heap of a run ten times as long over that of the shorter one: 1 when memory is flat.
double peak_growth() {
  auto peak_of = [](std::int64_t frames) {
    bench::reset_peak();
    const std::size_t base = bench::live_bytes();
    run_scenario(frames);
    return static_cast<double>(bench::peak_bytes() - base);
  };
  return peak_of(1'000'000) / peak_of(100'000);
}

const bool registered = [] {
  // A level played by the runner over the same frames stepped by hand; goal <= 1.2.
  bench::ratio_figure("scenario_overhead_ratio", "BM_ScenarioLevelFrames", "BM_BareLevelFrames");
  // Frames of level 1 per second through the runner, the median of three million-frame runs
  // (no denominator); figure only.
  bench::value_figure("scenario_frames_per_second", frames_per_second);
  // Peak heap of a run of 1,000,000 frames over that of 100,000; goal 1 (flat memory).
  bench::value_figure("scenario_peak_memory_growth", peak_growth);
  // Per live component: a steady frame of level 1 minus an empty frame, over the same component
  // bodies called in a plain loop; goal <= 2.
  bench::median_figure("level_frame_per_component", {"BM_Level1Frame", "BM_EmptyFrame", "BM_Level1BodiesByHand"},
                       [](const std::vector<double>& m) {
                         const auto live = static_cast<double>(stepped_level().live.size());
                         return ((m[0] - m[1]) / live) / (m[2] / live);
                       });
  return true;
}();

}  // namespace
}  // namespace gv
