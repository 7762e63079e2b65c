// Engine figures: per-frame dispatch, disabled components, tag counts, sleeping sequences, and
// the heap allocations of sequences.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "figures.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {
namespace {

// A per-frame routine that reads and writes its own field.
class Ticker : public Component {
 public:
  std::int32_t value = 0;
  void update() override { value = value + 1; }
};

// Owns sequences; no per-frame routine.
class Sleeper : public Component {
 public:
  std::uint64_t resumes = 0;
  Sequence sleep(double seconds) { co_await wait_seconds(seconds); }
  Sequence one_frame() { co_await next_frame(); }
  // Waits one frame at a time, in scaled and real time in turn, for ever.
  Sequence loop() {
    for (;;) {
      co_await wait_seconds(0.001);
      ++resumes;
      co_await wait_real_seconds(0.001);
      ++resumes;
      co_await next_frame();
      ++resumes;
    }
  }
};

const Registry& bench_registry() {
  static const Registry r = [] {
    Registry r;
    r.add<Ticker>("Ticker");
    r.add<Sleeper>("Sleeper");
    r.finish();
    return r;
  }();
  return r;
}

// "T" + std::to_string(i) trips a false -Wrestrict of GCC 12 at -O3; append instead.
std::string numbered(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}

std::unique_ptr<Game> make_game(Build build = {}) {
  // Nothing here touches the data folder; the path only has to be a path.
  return std::make_unique<Game>(bench_registry(), std::move(build), "/nonexistent/glintvale-bench");
}

// A scene of `count` objects with one Ticker each, every `enabled_every`-th one enabled, plus one
// object whose Sleeper holds `sleepers` sequences waiting on scaled seconds. Loaded from a scene
// document, the way a game's scenes come.
struct FrameScene {
  std::unique_ptr<Game> game;
  FrameScene(int count, int enabled_every, int sleepers) {
    json objects = json::array();
    for (int i = 0; i < count; ++i)
      objects.push_back({{"name", numbered("T", i)},
                         {"components", {{{"type", "Ticker"}, {"enabled", i % enabled_every == 0}}}}});
    objects.push_back({{"name", "Sleepers"}, {"components", {{{"type", "Sleeper"}}}}});
    Build build;
    build.scenes.push_back(parse_scene(bench_registry(), {{"name", "Bench"}, {"objects", objects}}, "bench scene"));
    game = make_game(std::move(build));
    game->load_scene(0);
    game->step();  // loaded and started; from here on every frame is alike
    auto& s = *game->find("Sleepers")->get_component<Sleeper>();
    for (int i = 0; i < sleepers; ++i) s.start_sequence("sleep", s.sleep(1e9));
    game->step();
    if (game->scheduler().waiting() != static_cast<std::size_t>(sleepers)) throw std::logic_error("sleepers lost");
  }
};

void run_frames(benchmark::State& state, FrameScene& scene) {
  for (auto _ : state) scene.game->step();
}

// Built once and kept: repetitions and interleaving then see the same memory layout.
void BM_Frame10000Enabled(benchmark::State& state) {
  static FrameScene scene(10000, 1, 0);
  run_frames(state, scene);
}
void BM_Frame10000TenthEnabled(benchmark::State& state) {
  static FrameScene scene(10000, 10, 0);
  run_frames(state, scene);
}
void BM_Frame1000(benchmark::State& state) {
  static FrameScene scene(1000, 1, 0);
  run_frames(state, scene);
}
void BM_Frame1000With100000Sleeping(benchmark::State& state) {
  static FrameScene scene(1000, 1, 100000);
  run_frames(state, scene);
}

// The same work without an engine: the same components, one virtual call each.
void BM_PlainVirtualCalls10000(benchmark::State& state) {
  static const auto tickers = [] {
    std::vector<std::unique_ptr<Component>> owned;
    for (int i = 0; i < 10000; ++i) owned.push_back(std::make_unique<Ticker>());
    return owned;
  }();
  static const auto calls = [] {
    std::vector<Component*> list;
    for (const auto& t : tickers) list.push_back(t.get());
    return list;
  }();
  for (auto _ : state) {
    for (Component* c : calls) c->update();
    benchmark::ClobberMemory();
  }
}

// Counting the active "Enemy" objects, as the enemy counters do every frame.
struct TagScene {
  std::unique_ptr<Game> game = make_game();
  TagScene(int objects, int enemies) {
    const int every = objects / enemies;
    for (int i = 0; i < objects; ++i) {
      GameObject& o = game->create_object(numbered("O", i));
      o.set_tag(i % every == 0 && i / every < enemies ? "Enemy" : (i % 2 ? "Untagged" : "Ground"));
    }
    if (count() != enemies) throw std::logic_error("wrong enemy count");
  }
  int count() const {
    int n = 0;
    for (const GameObject* o : game->objects_with_tag("Enemy")) n += o->active_in_hierarchy();
    return n;
  }
};

void count_tags(benchmark::State& state, const TagScene& scene) {
  for (auto _ : state) benchmark::DoNotOptimize(scene.count());
}
void BM_CountEnemiesOf100000(benchmark::State& state) {
  static const TagScene scene(100000, 50);
  count_tags(state, scene);
}
void BM_CountEnemiesOf100(benchmark::State& state) {
  static const TagScene scene(100, 50);
  count_tags(state, scene);
}

BENCHMARK(BM_Frame10000Enabled);
BENCHMARK(BM_PlainVirtualCalls10000);
BENCHMARK(BM_Frame10000TenthEnabled);
BENCHMARK(BM_CountEnemiesOf100000);
BENCHMARK(BM_CountEnemiesOf100);
BENCHMARK(BM_Frame1000With100000Sleeping);
BENCHMARK(BM_Frame1000);

// Heap allocations per started sequence, in steady state: a first round grows the scheduler's
// queues, the measured round starts as many again once the first have ended.
double sequence_start_allocs() {
  constexpr int kCount = 10000;
  auto game = make_game();
  auto& s = game->add_component<Sleeper>(game->create_object("S"), "Sleeper");
  double per_start = 0;
  for (int round = 0; round < 2; ++round) {
    const std::uint64_t before = bench::allocations();
    for (int i = 0; i < kCount; ++i) s.start_sequence("one frame", s.one_frame());
    per_start = static_cast<double>(bench::allocations() - before) / kCount;
    game->run_frames(2);
    if (game->scheduler().waiting() != 0) throw std::logic_error("sequences did not end");
  }
  return per_start;
}

// Heap allocations per resumed wait, over frames of sequences waiting scaled, real and one-frame
// waits in turn.
double sequence_resume_allocs() {
  constexpr int kCount = 1000;
  auto game = make_game();
  auto& s = game->add_component<Sleeper>(game->create_object("S"), "Sleeper");
  for (int i = 0; i < kCount; ++i) s.start_sequence("loop", s.loop());
  game->run_frames(10);
  const std::uint64_t resumes = s.resumes;
  const std::uint64_t before = bench::allocations();
  game->run_frames(300);
  const std::uint64_t allocs = bench::allocations() - before;
  if (s.resumes == resumes) throw std::logic_error("no sequence resumed");
  return static_cast<double>(allocs) / static_cast<double>(s.resumes - resumes);
}

const bool registered = [] {
  bench::ratio_figure("frame_dispatch_ratio", "BM_Frame10000Enabled", "BM_PlainVirtualCalls10000");
  bench::ratio_figure("disabled_dispatch_ratio", "BM_Frame10000TenthEnabled", "BM_Frame10000Enabled");
  bench::ratio_figure("tag_count_scaling", "BM_CountEnemiesOf100000", "BM_CountEnemiesOf100");
  bench::ratio_figure("sleeping_sequences_ratio", "BM_Frame1000With100000Sleeping", "BM_Frame1000");
  bench::value_figure("sequence_start_allocs", sequence_start_allocs);
  bench::value_figure("sequence_resume_allocs", sequence_resume_allocs);
  return true;
}();

}  // namespace
}  // namespace gv
