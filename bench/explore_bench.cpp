// The explorer's speed: frames of level 1 played at random, with the game's rules checked every
// frame and a fresh run from the next seed whenever one breaks a rule, against `glintvale run`
// playing the same runs (the same inputs in the same frames, each from a fresh game) as scenarios.
#include <benchmark/benchmark.h>
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <sstream>

#include "explore/play.hpp"
#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "scenario/scenario.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;

const std::string kGame = GLINTVALE_GAME_DIR;
constexpr std::uint64_t kFrames = 100'000;

explore::Setup level1() {
  explore::Setup setup;
  setup.registry = &game_registry();
  setup.build = std::make_shared<const Build>(load_build(game_registry(), kGame + "/build.json"));
  setup.scene = setup.build->index_of("Level1");
  return setup;
}

// Seeds from 1, each run to its first broken rule, until kFrames frames have been played.
std::uint64_t explore_frames(const explore::Setup& setup, std::vector<explore::PlayResult>* runs = nullptr) {
  std::uint64_t played = 0;
  for (std::uint64_t seed = 1; played < kFrames; ++seed) {
    explore::Random random(seed);
    explore::PlayResult r = explore::play(setup, kFrames - played, &random);
    played += r.frames;
    if (runs) runs->push_back(std::move(r));
  }
  return played;
}

// A folder for the process, removed with its content at its end.
struct KeptFolder {
  KeptFolder() : path((fs::temp_directory_path() / "glintvale-bench-explore-XXXXXX").string()) {
    if (!::mkdtemp(path.data())) throw std::runtime_error("cannot make a folder for the scenarios");
  }
  ~KeptFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string path;
};

// The same runs as scenario files, without the rule check.
const std::vector<std::string>& explored_scenarios() {
  static const KeptFolder kept;
  static const std::vector<std::string> files = [] {
    const std::string& folder = kept.path;
    std::vector<explore::PlayResult> runs;
    explore_frames(level1(), &runs);
    std::vector<std::string> out;
    for (const explore::PlayResult& r : runs) {
      scenario::ScenarioOutline outline;
      outline.build = kGame + "/build.json";
      outline.scene = "Level1";
      outline.local_time = explore::Setup{}.local_time;
      outline.inputs.assign(r.inputs.begin() + 1, r.inputs.end());  // all but check_rules
      outline.frames = r.frames;
      out.push_back(folder + "/run" + std::to_string(out.size()) + ".json");
      scenario::write_scenario_file(out.back(), outline);
    }
    return out;
  }();
  return files;
}

void BM_ExploreLevelFrames(benchmark::State& state) {
  bench::guarded(state, [&] {
    const explore::Setup setup = level1();
    for (auto _ : state) benchmark::DoNotOptimize(explore_frames(setup));
  });
}

void BM_RunExploredLevelFrames(benchmark::State& state) {
  bench::guarded(state, [&] {
    const std::vector<std::string>& files = explored_scenarios();
    for (auto _ : state)
      for (const std::string& file : files) {
        const fs::path data = fs::path(file).replace_extension(".data");
        scenario::Options o;
        o.scenario = file;
        o.data = data.string();
        o.quiet = true;
        std::ostringstream out, err;
        if (scenario::run(game_registry(), o, out, err) != scenario::exit_passed) throw std::runtime_error(err.str());
        fs::remove_all(data);
      }
  });
}

BENCHMARK(BM_ExploreLevelFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunExploredLevelFrames)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  // Explored frames per second over `glintvale run` frames per second, one thread each, on the
  // same runs of level 1: the run's time over the exploration's; goal >= 0.5.
  bench::ratio_figure("explore_frames_ratio", "BM_RunExploredLevelFrames", "BM_ExploreLevelFrames");
  return true;
}();

}  // namespace
}  // namespace gv
