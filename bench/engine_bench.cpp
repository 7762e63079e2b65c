// Engine figures: per-frame dispatch against a plain loop, disabled components, the tag index,
// sleeping and due sequences, and the heap allocations of sequences.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <queue>
#include <stdexcept>
#include <utility>
#include <vector>

#include "figures.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {
namespace {

// The per-frame body of a Ticker, shared with the hand-written loop it is measured against.
inline void tick(std::int32_t& value) { value = value + 1; }

// A per-frame routine that reads and writes its own field.
class Ticker : public Component {
 public:
  std::int32_t value = 0;
  void update() override { tick(value); }
};

// Owns sequences; no per-frame routine.
class Sleeper : public Component {
 public:
  std::uint64_t resumes = 0;
  Sequence sleep(double seconds) { co_await wait_seconds(seconds); }
  // First due after `first` seconds, then every `period` seconds.
  Sequence periodic(double first, double period) {
    co_await wait_seconds(first);
    for (;;) {
      ++resumes;
      co_await wait_seconds(period);
    }
  }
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
    r.add<Ticker>();
    r.add<Sleeper>();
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
      objects.push_back(
          {{"name", numbered("T", i)}, {"components", {{{"type", "Ticker"}, {"enabled", i % enabled_every == 0}}}}});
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

// The floor of the same work: the Tickers' data in one contiguous array, the same body called
// directly on each element.
void BM_PlainLoop10000(benchmark::State& state) {
  static std::vector<std::int32_t> values(10000, 0);
  for (auto _ : state) {
    for (std::int32_t& v : values) tick(v);
    benchmark::ClobberMemory();
  }
}

// The same loop with the compiler's vectorisation off: one body at a time, as any design that runs
// a routine per component must, over the same contiguous array. GCC takes that per function,
// clang per loop.
#if defined(__clang__)
#define GV_SCALAR_FUNCTION
#define GV_SCALAR_LOOP _Pragma("clang loop vectorize(disable) interleave(disable)")
#else
#define GV_SCALAR_FUNCTION __attribute__((optimize("no-tree-vectorize")))
#define GV_SCALAR_LOOP
#endif
GV_SCALAR_FUNCTION void BM_ScalarLoop10000(benchmark::State& state) {
  static std::vector<std::int32_t> values(10000, 0);
  for (auto _ : state) {
    GV_SCALAR_LOOP
    for (std::int32_t& v : values) tick(v);
    benchmark::ClobberMemory();
  }
}

// The same body by hand over the engine's layout: 10,000 records of a component's size (the
// value where a Ticker keeps it), side by side, reached through a list of pointers that a record
// could leave as null. What the memory of that layout costs, whoever runs the loop.
struct alignas(64) TickerSized {
  char engine_part[sizeof(Ticker) - sizeof(std::int32_t)];
  std::int32_t value = 0;
};
static_assert(sizeof(TickerSized) == 64, "a Ticker takes a 64-byte slot of the pool");
GV_SCALAR_FUNCTION void BM_PointerLoopOverComponentSized10000(benchmark::State& state) {
  static std::vector<TickerSized> records(10000);
  static const std::vector<TickerSized*> list = [] {
    std::vector<TickerSized*> l;
    for (TickerSized& r : records) l.push_back(&r);
    return l;
  }();
  for (auto _ : state) {
    GV_SCALAR_LOOP
    for (TickerSized* r : list)
      if (r) tick(r->value);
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

// Keeping the index current: all 50 enemies hidden and shown again, as a frame of a wave might.
void toggle_enemies(benchmark::State& state, TagScene& scene) {
  const std::vector<GameObject*> enemies = scene.game->objects_with_tag("Enemy");
  for (auto _ : state) {
    for (GameObject* o : enemies) o->set_active(false);
    for (GameObject* o : enemies) o->set_active(true);
  }
  if (scene.count() != static_cast<int>(enemies.size())) throw std::logic_error("enemies lost");
}
void BM_ToggleEnemiesOf100000(benchmark::State& state) {
  static TagScene scene(100000, 50);
  toggle_enemies(state, scene);
}
void BM_ToggleEnemiesOf100(benchmark::State& state) {
  static TagScene scene(100, 50);
  toggle_enemies(state, scene);
}

// ---- due sequences: the engine's frames against a hand-written timer queue ----

constexpr int kDueSequences = 100000;
constexpr int kDuePeriodFrames = 100;  // each sequence due once in 100 frames: 1% a frame
constexpr double kDueStep = 0.01;

// 100,000 sequences of one object, spread so that a hundredth is due in every frame.
struct DueScene {
  std::unique_ptr<Game> game = make_game();
  Sleeper* sleeper = nullptr;
  DueScene() {
    game->set_frame_step(kDueStep);
    sleeper = &game->add_component<Sleeper>(game->create_object("S"), "Sleeper");
    game->step();
    for (int i = 0; i < kDueSequences; ++i)
      sleeper->start_sequence("due",
                              sleeper->periodic((i % kDuePeriodFrames + 0.5) * kDueStep, kDuePeriodFrames * kDueStep));
    game->run_frames(2 * kDuePeriodFrames);
  }
};

void BM_FrameWith100000SequencesOnePercentDue(benchmark::State& state) {
  static DueScene scene;
  const std::uint64_t before = scene.sleeper->resumes;
  for (auto _ : state) scene.game->step();
  const double per_frame =
      static_cast<double>(scene.sleeper->resumes - before) / static_cast<double>(state.iterations());
  if (per_frame < 0.9 * kDueSequences / kDuePeriodFrames || per_frame > 1.1 * kDueSequences / kDuePeriodFrames)
    state.SkipWithError("not 1% due per frame");
}

// The floor: bare coroutines in a std::priority_queue ordered by due time, popped while due.
struct Timers {
  using Entry = std::pair<double, std::coroutine_handle<>>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  double now = 0;
  std::uint64_t resumes = 0;
};

struct BareSequence {
  struct promise_type {
    BareSequence get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  std::coroutine_handle<promise_type> h;
};

struct WaitFor {
  Timers& timers;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { timers.queue.push({timers.now + seconds, h}); }
  void await_resume() const noexcept {}
};

BareSequence bare_periodic(Timers& timers, double first, double period) {
  co_await WaitFor{timers, first};
  for (;;) {
    ++timers.resumes;
    co_await WaitFor{timers, period};
  }
}

struct BareDue {
  Timers timers;
  std::vector<std::coroutine_handle<>> owned;
  BareDue() {
    for (int i = 0; i < kDueSequences; ++i) {
      auto h = bare_periodic(timers, (i % kDuePeriodFrames + 0.5) * kDueStep, kDuePeriodFrames * kDueStep).h;
      owned.push_back(h);
      h.resume();
    }
    for (int i = 0; i < 2 * kDuePeriodFrames; ++i) frame();
  }
  ~BareDue() {
    for (auto h : owned) h.destroy();
  }
  void frame() {
    timers.now += kDueStep;
    while (!timers.queue.empty() && timers.queue.top().first <= timers.now) {
      const auto h = timers.queue.top().second;
      timers.queue.pop();
      h.resume();
    }
  }
};

void BM_PriorityQueueFrameWith100000OnePercentDue(benchmark::State& state) {
  static BareDue bare;
  const std::uint64_t before = bare.timers.resumes;
  for (auto _ : state) bare.frame();
  const double per_frame = static_cast<double>(bare.timers.resumes - before) / static_cast<double>(state.iterations());
  if (per_frame < 0.9 * kDueSequences / kDuePeriodFrames || per_frame > 1.1 * kDueSequences / kDuePeriodFrames)
    state.SkipWithError("not 1% due per frame");
}

// A scene change that ends 100,000 waiting sequences, against the same change with none.
void scene_change(benchmark::State& state, int sequences) {
  Build build;
  build.scenes.push_back(parse_scene(
      bench_registry(),
      {{"name", "A"}, {"objects", json::array({{{"name", "S"}, {"components", {{{"type", "Sleeper"}}}}}})}}, "a"));
  build.scenes.push_back(parse_scene(bench_registry(), {{"name", "B"}, {"objects", json::array()}}, "b"));
  auto game = make_game(std::move(build));
  for (auto _ : state) {
    state.PauseTiming();
    game->load_scene(0);
    game->step();
    auto& s = *game->find("S")->get_component<Sleeper>();
    for (int i = 0; i < sequences; ++i) s.start_sequence("sleep", s.sleep(1e9));
    state.ResumeTiming();
    game->load_scene(1);
    game->step();
  }
  if (game->scheduler().waiting() != 0) throw std::logic_error("sequences outlived their scene");
}
void BM_SceneChangeEnding100000Sequences(benchmark::State& state) { scene_change(state, kDueSequences); }
void BM_SceneChangeEndingNoSequence(benchmark::State& state) { scene_change(state, 0); }

BENCHMARK(BM_Frame10000Enabled);
BENCHMARK(BM_PlainLoop10000);
BENCHMARK(BM_ScalarLoop10000);
BENCHMARK(BM_PointerLoopOverComponentSized10000);
BENCHMARK(BM_ToggleEnemiesOf100000);
BENCHMARK(BM_ToggleEnemiesOf100);
BENCHMARK(BM_FrameWith100000SequencesOnePercentDue);
BENCHMARK(BM_PriorityQueueFrameWith100000OnePercentDue);
BENCHMARK(BM_SceneChangeEnding100000Sequences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneChangeEndingNoSequence)->Unit(benchmark::kMillisecond);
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
  // A frame of 10,000 Tickers over the same 10,000 updates as a plain loop on an array; figure
  // only (the goal is the scalar loop's, below).
  bench::ratio_figure("dispatch_floor_ratio", "BM_Frame10000Enabled", "BM_PlainLoop10000");
  // The same frame over that loop with vectorisation off, one body at a time; goal <= 2.
  bench::ratio_figure("dispatch_scalar_floor_ratio", "BM_Frame10000Enabled", "BM_ScalarLoop10000");
  // The same frame over a hand-written loop through pointers to 10,000 records of a component's
  // size laid side by side; figure only: about 1 says the dispatch costs what its layout costs.
  bench::ratio_figure("dispatch_layout_ratio", "BM_Frame10000Enabled", "BM_PointerLoopOverComponentSized10000");
  // A frame of 10,000 Tickers with 1,000 enabled over a frame of those 1,000 alone; goal <= 1.15.
  bench::ratio_figure("disabled_overhead_ratio", "BM_Frame10000TenthEnabled", "BM_Frame1000");
  // Counting 50 active enemies among 100,000 objects over among 100; goal about 1.
  bench::ratio_figure("tag_count_scaling", "BM_CountEnemiesOf100000", "BM_CountEnemiesOf100");
  // Hiding and showing 50 tagged objects among 100,000 objects over among 100; goal <= 1.2.
  bench::ratio_figure("tag_index_update_scaling", "BM_ToggleEnemiesOf100000", "BM_ToggleEnemiesOf100");
  // A frame of 1,000 Tickers with 100,000 sequences asleep over one without them; goal about 1.
  bench::ratio_figure("sleeping_sequences_ratio", "BM_Frame1000With100000Sleeping", "BM_Frame1000");
  // A frame resuming 1% of 100,000 waiting sequences over the same resumes from a
  // std::priority_queue of coroutine handles; goal <= 1.5.
  bench::ratio_figure("due_sequences_ratio", "BM_FrameWith100000SequencesOnePercentDue",
                      "BM_PriorityQueueFrameWith100000OnePercentDue");
  // Nanoseconds per sequence ended by a scene change: (change ending 100,000 waiting sequences
  // minus the same change ending none) over 100,000; figure only.
  bench::median_figure("scene_change_sequence_end_ns",
                       {"BM_SceneChangeEnding100000Sequences", "BM_SceneChangeEndingNoSequence"},
                       [](const std::vector<double>& m) { return (m[0] - m[1]) / kDueSequences * 1e9; });
  // Heap allocations per started sequence, over none; goal 0 in steady state.
  bench::value_figure("sequence_start_allocs", sequence_start_allocs);
  // Heap allocations per resumed wait, over none; goal 0.
  bench::value_figure("sequence_resume_allocs", sequence_resume_allocs);
  return true;
}();

}  // namespace
}  // namespace gv
