// Scene file figures: reading a scene (JSON text to a checked scene) must grow with the number of
// objects, not faster.
#include <benchmark/benchmark.h>

#include <string>

#include "figures.hpp"
#include "game/registry.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/scene_data.hpp"

namespace gv {
namespace {

// `count` objects, each with a label and a coin that references it, as a level lays them out.
std::string scene_text(int count) {
  std::string text = R"({"name": "Big", "objects": [)";
  for (int i = 0; i < count; ++i) {
    const std::string name = "Coin" + std::to_string(i);
    text += (i ? ",\n" : "\n") + std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(i) +
            R"(, 0.5, 0], "components": [{"type": "Label", "fields": {"text": "0"}}, )" +
            R"({"type": "coinsaddition", "fields": {"cointext": ")" + name + R"("}}]})";
  }
  return text + "]}";
}

void parse(const std::string& text) {
  benchmark::DoNotOptimize(parse_scene(game_registry(), parse_json_text(text, "big.json"), "big.json"));
}

void BM_SceneParseOf100000Objects(benchmark::State& state) {
  static const std::string text = scene_text(100000);
  for (auto _ : state) parse(text);
}

void BM_TenSceneParsesOf10000Objects(benchmark::State& state) {
  static const std::string text = scene_text(10000);
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) parse(text);
}

BENCHMARK(BM_SceneParseOf100000Objects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenSceneParsesOf10000Objects)->Unit(benchmark::kMillisecond);

const bool registered = [] {
  bench::ratio_figure("scene_parse_scaling", "BM_SceneParseOf100000Objects", "BM_TenSceneParsesOf10000Objects");
  return true;
}();

}  // namespace
}  // namespace gv
