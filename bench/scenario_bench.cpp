// The scenario runner's figures over the sample game's first level: what the runner adds to a bare
// frame loop over the same scene, frames per second of one core, and whether memory stays flat as
// a run grows longer.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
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
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"
#include "report/snapshot.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "scenario/suite.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;

const std::string kGame = GLINTVALE_GAME_DIR;

// A fresh folder under the temp folder, removed with its content at the end of its scope.
class Scratch {
 public:
  Scratch() : path_((fs::temp_directory_path() / "glintvale-bench-XXXXXX").string()) {
    if (!::mkdtemp(path_.data()))
      throw std::runtime_error("cannot make a folder under " + fs::temp_directory_path().string());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A scenario of `frames` frames in Level1 after its first (none: the first frame alone): the
// runner's loop at its plainest.
std::string level_scenario(const Scratch& dir, std::int64_t frames) {
  const std::string file = dir.path() + "/level.json";
  std::ofstream(file) << R"({"build": ")" << kGame
                      << R"(/build.json", "scene": "Level1", "steps": [{"do": "frames", "count": 1})"
                      << (frames > 0 ? R"(, {"do": "frames", "count": )" + std::to_string(frames) + "}" : "") << "]}";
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
  explicit Level1(DataFolder::Outside outside = DataFolder::Outside::watched) {
    game.data().remember_presence(true, outside);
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

// ---- level 1 against bare Box2D stepping the same bodies ----

// A copy of a running level's 2D world: every body as it is now (type, pose, velocities, sleep)
// with its fixtures, stepped as the engine steps its own.
struct BareLevelWorld {
  b2World world{{0, -9.81f}};
  b2Body* hero = nullptr;
  float walk_speed = 0;
  int frame = 0;

  explicit BareLevelWorld(Game& game) {
    const b2World& from = game.physics().box2d();
    world.SetGravity(from.GetGravity());
    const Vec3 at = game.find("Hero")->transform().position();
    for (const b2Body* b = from.GetBodyList(); b; b = b->GetNext()) {
      b2BodyDef def;
      def.type = b->GetType();
      def.position = b->GetPosition();
      def.angle = b->GetAngle();
      def.linearVelocity = b->GetLinearVelocity();
      def.angularVelocity = b->GetAngularVelocity();
      def.linearDamping = b->GetLinearDamping();
      def.angularDamping = b->GetAngularDamping();
      def.gravityScale = b->GetGravityScale();
      def.fixedRotation = b->IsFixedRotation();
      def.bullet = b->IsBullet();
      def.allowSleep = b->IsSleepingAllowed();
      def.awake = b->IsAwake();
      def.enabled = b->IsEnabled();
      b2Body* copy = world.CreateBody(&def);
      for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        b2FixtureDef fixture;
        fixture.shape = f->GetShape();
        fixture.density = f->GetDensity();
        fixture.friction = f->GetFriction();
        fixture.restitution = f->GetRestitution();
        fixture.isSensor = f->IsSensor();
        fixture.filter = f->GetFilterData();
        copy->CreateFixture(&fixture);
      }
      if (def.type == b2_dynamicBody && b2DistanceSquared(def.position, {at.x, at.y}) < 1e-6f) hero = copy;
    }
    if (!hero) throw std::logic_error("no body of level 1 is the hero's");
  }
  void step() {
    if (walk_speed != 0) {
      const float direction = (frame++ / kTurnEvery) % 2 ? -1.0f : 1.0f;
      hero->SetLinearVelocity({direction * walk_speed, hero->GetLinearVelocity().y});
    }
    world.Step(1.0f / 60.0f, 8, 3);
  }
  static constexpr int kTurnEvery = 120;  // frames; keeps the hero on the level
};

// Level 1 with the hero walking right and left in turns, as the bare world's hero does.
struct WalkingLevel1 : Level1 {
  int frame = 0;
  WalkingLevel1() { step(); }
  void step() {
    game.input().keys_held = {(frame++ / BareLevelWorld::kTurnEvery) % 2 ? "LeftArrow" : "RightArrow"};
    game.step();
  }
  float speed() { return std::abs(game.find("Hero")->get_component<Rigidbody2D>()->velocity().x); }
};

// The walking level and the bare copy of its world. The copy is taken once the level walks as it
// will from then on (two whole turns each way: the coins on the hero's path are taken and gone from
// the engine's world), and walks on from the same frame of the same turn, so both heroes go the
// same way past the same bodies whichever of the two benchmarks runs first. (A copy taken whenever
// the bare benchmark first ran held the coins or not, as the level had walked or not, and its step
// cost 1.8 or 1.6 us with them.)
struct WalkingPair {
  static constexpr int kSettled = 4 * BareLevelWorld::kTurnEvery;
  WalkingLevel1 level;
  BareLevelWorld bare = [this] {
    while (level.frame < kSettled) level.step();
    return BareLevelWorld(level.game);
  }();
  WalkingPair() {
    bare.walk_speed = level.speed();
    bare.frame = level.frame;
    if (bare.walk_speed == 0) throw std::logic_error("the hero of level 1 does not walk");
  }
};

WalkingPair& walking_pair() {
  static WalkingPair pair;
  return pair;
}

void BM_Level1BareBox2D(benchmark::State& state) {
  bench::guarded(state, [&] {
    static BareLevelWorld bare(stepped_level().game);
    for (auto _ : state) bare.step();
  });
}

void BM_Level1WalkingFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    WalkingLevel1& level = walking_pair().level;
    for (auto _ : state) level.step();
  });
}

void BM_Level1WalkingBareBox2D(benchmark::State& state) {
  bench::guarded(state, [&] {
    BareLevelWorld& bare = walking_pair().bare;
    for (auto _ : state) bare.step();
  });
}

// The frame of level 1 with presence remembered but no watch of the folder.
void BM_Level1FrameUnwatched(benchmark::State& state) {
  bench::guarded(state, [&] {
    static Level1 level(DataFolder::Outside::unwatched);
    for (auto _ : state) level.game.step();
  });
}

BENCHMARK(BM_Level1BareBox2D);
BENCHMARK(BM_Level1WalkingFrame);
BENCHMARK(BM_Level1WalkingBareBox2D);
BENCHMARK(BM_Level1FrameUnwatched);

// ---- a suite's scenarios against scene changes in one run ----

constexpr int kSuiteScenarios = 1000;

// A suite of 1,000 one-frame scenarios of level 1, one job.
void BM_Suite1000OneFrameScenarios(benchmark::State& state) {
  bench::guarded(state, [&] {
    Scratch dir;
    scenario::SuiteOptions o;
    o.inputs.assign(kSuiteScenarios, level_scenario(dir, 0));
    o.jobs = 1;
    for (auto _ : state) {
      std::ostringstream out, err;
      if (scenario::run_suite(game_registry(), scenario::default_steps(), o, out, err) != scenario::exit_passed)
        throw std::runtime_error(err.str());
    }
  });
}

// One scenario that enters level 1 afresh 1,000 times and runs a frame after each.
void BM_Level1Loaded1000Times(benchmark::State& state) {
  bench::guarded(state, [&] {
    Scratch dir;
    std::ostringstream steps;
    steps << R"({"build": ")" << kGame << R"(/build.json", "scene": "Level1", "steps": [{"do": "frames", "count": 1})";
    for (int i = 1; i < kSuiteScenarios; ++i)
      steps << R"(, {"do": "load_scene", "scene": "Level1"}, {"do": "frames", "count": 1})";
    std::ofstream(dir.path() + "/reloads.json") << steps.str() << "]}";
    scenario::Options o;
    o.scenario = dir.path() + "/reloads.json";
    o.quiet = true;
    for (auto _ : state) {
      Scratch data;
      o.data = data.path();
      std::ostringstream out, err;
      if (scenario::run(game_registry(), o, out, err) != scenario::exit_passed) throw std::runtime_error(err.str());
    }
  });
}

// ---- snapshot against run, over the same frames ----

void BM_Snapshot100000Frames(benchmark::State& state) {
  bench::guarded(state, [&] {
    for (auto _ : state)
      benchmark::DoNotOptimize(report::snapshot(game_registry(), kGame + "/scenes/level1.json", kFrames));
  });
}

void BM_Run100000Frames(benchmark::State& state) {
  bench::guarded(state, [&] {
    for (auto _ : state) run_scenario(kFrames - 1);  // and the first frame
  });
}

BENCHMARK(BM_Suite1000OneFrameScenarios)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level1Loaded1000Times)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot100000Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Run100000Frames)->Unit(benchmark::kMillisecond);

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
  // A steady frame of level 1 at rest over bare Box2D stepping a copy of its bodies; goal <= 1.1.
  bench::ratio_figure("level_rest_vs_box2d", "BM_Level1Frame", "BM_Level1BareBox2D");
  // The same with the hero walking, right and left in turns, on both sides; goal <= 1.2.
  bench::ratio_figure("level_awake_vs_box2d", "BM_Level1WalkingFrame", "BM_Level1WalkingBareBox2D");
  // A suite of 1,000 one-frame scenarios of level 1 (one job) over one scenario entering level 1
  // 1,000 times with a frame after each; goal <= 3.
  bench::ratio_figure("suite_scenario_overhead", "BM_Suite1000OneFrameScenarios", "BM_Level1Loaded1000Times");
  // `snapshot --frame 100000` of level 1's scene over `run` of the same 100,000 frames; goal <= 1.2.
  bench::ratio_figure("snapshot_frames_ratio", "BM_Snapshot100000Frames", "BM_Run100000Frames");
  // A frame of level 1 with the data folder watched over one with presence remembered unwatched;
  // goal <= 1.05.
  bench::ratio_figure("presence_notify_cost", "BM_Level1Frame", "BM_Level1FrameUnwatched");
  return true;
}();

}  // namespace
}  // namespace gv
