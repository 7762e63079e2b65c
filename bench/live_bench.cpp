// What playing live costs beside playing headless, over the sample game's first level: a live
// frame (the frame, its draw list, its encoding, comparing it with the frame sent last, and its
// delivery to a page connected over HTTP when it changed) against a headless frame of the same
// level. Each at rest (argument 0) and with the hero walking to and fro (argument 1).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>  // mkdtemp

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "figures.hpp"
#include "game/registry.hpp"
#include "live/frame.hpp"
#include "live/server.hpp"
#include "live/session.hpp"
#include "platform/engine/internal/scene_data.hpp"

namespace gv {
namespace {

namespace fs = std::filesystem;

struct Folder {
  std::string path = (fs::temp_directory_path() / "glintvale-bench-XXXXXX").string();
  Folder() {
    if (!::mkdtemp(path.data()))
      throw std::runtime_error("cannot make a folder under " + fs::temp_directory_path().string());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The hero walks right, then left, turning every two seconds, so the level stays the same.
constexpr std::uint64_t kTurnEvery = 120;
const char* direction(std::uint64_t frame) { return (frame / kTurnEvery) % 2 ? "LeftArrow" : "RightArrow"; }

void BM_Level1HeadlessFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    Folder data;
    Game game(game_registry(), load_build(game_registry(), GLINTVALE_GAME_DIR "/build.json"), data.path);
    game.data().remember_presence(true);  // as a session's game and a scenario's run have it
    game.load_scene("Level1");
    game.run_frames(60);
    const bool walking = state.range(0) != 0;
    for (auto _ : state) {
      if (walking && game.frame_count() % kTurnEvery == 0) {
        Input& in = game.input();
        in.keys_held = {direction(game.frame_count())};
        in.keys_down.push_back(in.keys_held[0]);
      }
      game.step();
    }
  });
}

// A session whose hero, when walking, is turned by key messages as a page sends them.
struct BenchSession {
  Folder data;
  live::Session session{game_registry(), {GLINTVALE_GAME_DIR "/build.json", "Level1", data.path, std::nullopt}};
  bool walking;
  explicit BenchSession(bool walk) : walking(walk) {
    for (int i = 0; i < 60; ++i) session.run_frame();
  }
  void run_frame() {
    if (walking && session.game().frame_count() % kTurnEvery == 0) {
      const std::uint64_t f = session.game().frame_count();
      if (f >= kTurnEvery)
        session.submit(std::string(R"({"key": ")") + direction(f - kTurnEvery) + R"(", "down": false})");
      session.submit(std::string(R"({"key": ")") + direction(f) + R"(", "down": true})");
    }
    session.run_frame();
  }
};

// What the server's loop does for a frame (server.cpp): the frame when it changed, else a tick a
// few times a second (every 15 frames here). Each iteration that sends waits until the page has
// it, so the figure holds the page thread's delivery too, not only the game thread's part.
void BM_Level1LiveFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    BenchSession s(state.range(0) != 0);
    live::Server server(s.session, {"127.0.0.1", 0});
    std::atomic<std::uint64_t> received{0};
    std::atomic<bool> done{false};
    std::thread page([&] {
      httplib::Client c("127.0.0.1", server.port());
      char last = 0;  // an event's blank line may fall across two reads
      c.Get("/frames", [&](const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; last = bytes[i++])
          if (bytes[i] == '\n' && last == '\n') ++received;
        return !done.load();
      });
    });
    live::FrameEncoder encoder;
    std::uint64_t sent = 0, frames = 0, changed = 0;
    while (server.pages() == 0) std::this_thread::yield();
    for (auto _ : state) {
      s.run_frame();
      ++frames;
      if (const std::string* frame = encoder.encode_if_changed(s.session, 60)) {
        server.publish(*frame);
        ++changed;
      } else if (frames % 15 == 0) {
        server.publish_tick(encoder.tick(s.session, 60));
      } else {
        continue;
      }
      ++sent;
      while (received.load() < sent) std::this_thread::yield();
    }
    state.counters["sent_share"] = frames ? static_cast<double>(changed) / frames : 0;
    done = true;
    server.publish("{}");
    server.stop();
    page.join();
  });
}

// The game thread's part alone, with no page: the frame, its draw list, its text and the
// comparison with the frame sent last (second argument 0); or writing the whole frame every time,
// as before frames that stay were left unsent (1).
void BM_Level1LiveFrameGameThread(benchmark::State& state) {
  bench::guarded(state, [&] {
    BenchSession s(state.range(0) != 0);
    live::FrameEncoder encoder;
    const bool whole = state.range(1) != 0;
    for (auto _ : state) {
      s.run_frame();
      if (whole)
        benchmark::DoNotOptimize(encoder.encode(s.session, 60));
      else
        benchmark::DoNotOptimize(encoder.encode_if_changed(s.session, 60));
    }
  });
}

BENCHMARK(BM_Level1HeadlessFrame)->Arg(0)->Arg(1);
BENCHMARK(BM_Level1LiveFrameGameThread)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(BM_Level1LiveFrame)->Arg(0)->Arg(1);

const bool figures = [] {
  bench::ratio_figure("live_frame_overhead_ratio", "BM_Level1LiveFrame/0", "BM_Level1HeadlessFrame/0");
  bench::ratio_figure("live_frame_overhead_ratio_walking", "BM_Level1LiveFrame/1", "BM_Level1HeadlessFrame/1");
  bench::ratio_figure("live_frame_game_thread_ratio", "BM_Level1LiveFrameGameThread/0/0", "BM_Level1HeadlessFrame/0");
  bench::ratio_figure("live_frame_game_thread_ratio_walking", "BM_Level1LiveFrameGameThread/1/0",
                      "BM_Level1HeadlessFrame/1");
  return true;
}();

}  // namespace
}  // namespace gv
