// State dump figures: the dump of a parent chain must grow with the chain, not with its square.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "figures.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"
#include "scenario/state.hpp"

namespace gv {
namespace {

const Registry& empty_registry() {
  static const Registry r = [] {
    Registry r;
    r.finish();
    return r;
  }();
  return r;
}

// `depth` objects, each the child of the one before, each a step along x from its parent.
struct Chain {
  std::unique_ptr<Game> game;
  GameObject* root = nullptr;
  explicit Chain(int depth) : game(std::make_unique<Game>(empty_registry(), Build{}, "/nonexistent/glintvale-bench")) {
    GameObject* parent = nullptr;
    for (int i = 0; i < depth; ++i) {
      std::string name = "C";
      name += std::to_string(i);
      parent = &game->create_object(std::move(name), parent);
      parent->transform().set_local_position({1, 0, 0});
      if (!root) root = parent;
    }
  }
  // The dump after a frame in which something moved: every world transform is stale.
  void dump() const {
    root->transform().set_local_position({1, 0, 0});
    benchmark::DoNotOptimize(scenario::game_state(*game));
  }
};

void BM_StateDumpOfAChainOf2000(benchmark::State& state) {
  static const Chain chain(2000);
  for (auto _ : state) chain.dump();
}

void BM_TenStateDumpsOfAChainOf200(benchmark::State& state) {
  static const Chain chain(200);
  for (auto _ : state)
    for (int i = 0; i < 10; ++i) chain.dump();
}

BENCHMARK(BM_StateDumpOfAChainOf2000);
BENCHMARK(BM_TenStateDumpsOfAChainOf200);

const bool registered = [] {
  bench::ratio_figure("state_dump_scaling", "BM_StateDumpOfAChainOf2000", "BM_TenStateDumpsOfAChainOf200");
  return true;
}();

}  // namespace
}  // namespace gv
