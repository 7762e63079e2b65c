// Scene file figures: reading a scene (JSON text to a checked scene) must grow with the number of
// objects, not faster; loading one costs little more than parsing its JSON; a scene change's cost
// per object.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"

namespace gv {
namespace {

// `count` objects, each with a label and a coin that references it, as a level lays them out.
std::string scene_text(int count, const std::string& scene = "Big") {
  std::string text = R"({"name": ")" + scene + R"(", "objects": [)";
  for (int i = 0; i < count; ++i) {
    const std::string name = "Coin" + std::to_string(i);
    text += (i ? ",\n" : "\n") + std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(i) +
            R"(, 0.5, 0], "components": [{"type": "Label", "fields": {"text": "0"}}, )" +
            R"({"type": "coinsaddition", "fields": {"cointext": ")" + name + R"("}}]})";
  }
  return text + "]}";
}

void parse(const std::string& text) { benchmark::DoNotOptimize(read_scene_text(game_registry(), text, "big.json")); }

void BM_SceneParseOf100000Objects(benchmark::State& state) {
  static const std::string text = scene_text(100000);
  for (auto _ : state) parse(text);
}

void BM_TenSceneParsesOf10000Objects(benchmark::State& state) {
  static const std::string text = scene_text(10000);
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) parse(text);
}

// What a user waits for: the text parsed and checked, the scene made and its first frame run.
void BM_SceneLoadOf1000Objects(benchmark::State& state) {
  static const std::string text = scene_text(1000);
  for (auto _ : state) {
    Build build;
    build.scenes.push_back(read_scene_text(game_registry(), text, "big.json"));
    Game game(game_registry(), std::move(build), "/nonexistent/glintvale-bench");
    game.load_scene(0);
    game.step();
    benchmark::DoNotOptimize(game.frame_count());
  }
}

// The floor: the JSON library parsing the same text, nothing else.
void BM_JsonParseOf1000Objects(benchmark::State& state) {
  static const std::string text = scene_text(1000);
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
}

// Scene changes back and forth between two scenes of `count` objects each.
void scene_changes(benchmark::State& state, int count) {
  Build build;
  for (const char* name : {"A", "B"})
    build.scenes.push_back(read_scene_text(game_registry(), scene_text(count, name), name));
  Game game(game_registry(), std::move(build), "/nonexistent/glintvale-bench");
  game.load_scene(0);
  game.step();
  int next = 1;
  for (auto _ : state) {
    game.load_scene(next);
    game.step();
    next = 1 - next;
  }
}
void BM_SceneChangeOf1000Objects(benchmark::State& state) { scene_changes(state, 1000); }
void BM_SceneChangeOfNoObject(benchmark::State& state) { scene_changes(state, 0); }

BENCHMARK(BM_SceneParseOf100000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenSceneParsesOf10000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneLoadOf1000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JsonParseOf1000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneChangeOf1000Objects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneChangeOfNoObject)->Unit(benchmark::kMicrosecond);

constexpr double kChangedObjects = 1000;

const bool registered = [] {
  // Reading a scene of 100,000 objects over ten readings of 10,000; goal about 1 (linear).
  bench::ratio_figure("scene_parse_scaling", "BM_SceneParseOf100000Objects", "BM_TenSceneParsesOf10000Objects");
  // Parsing, checking and making a 1,000-object scene and running its first frame over
  // json::parse of the same text; goal <= 1.5.
  bench::ratio_figure("scene_load_ratio", "BM_SceneLoadOf1000Objects", "BM_JsonParseOf1000Objects");
  // Nanoseconds per object of a change between two 1,000-object scenes (each object destroyed
  // and made once) minus a change between empty scenes, over 1,000; figure only.
  bench::median_figure("scene_change_per_object", {"BM_SceneChangeOf1000Objects", "BM_SceneChangeOfNoObject"},
                       [](const std::vector<double>& m) { return (m[0] - m[1]) / kChangedObjects * 1e9; });
  return true;
}();

}  // namespace
}  // namespace gv
