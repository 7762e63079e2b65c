// What playing live costs beside playing headless, over the sample game's first level: a live
// frame (the frame, its draw list, its encoding, and its delivery to a page connected over HTTP)
// against a headless frame of the same level.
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

void BM_Level1HeadlessFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    Folder data;
    Game game(game_registry(), load_build(game_registry(), GLINTVALE_GAME_DIR "/build.json"), data.path);
    game.data().remember_presence(true);  // as a session's game and a scenario's run have it
    game.load_scene("Level1");
    game.run_frames(60);
    for (auto _ : state) game.step();
  });
}

// Each iteration waits until the page has the frame, so the figure holds the sending too.
void BM_Level1LiveFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    Folder data;
    live::Session session(game_registry(), {GLINTVALE_GAME_DIR "/build.json", "Level1", data.path, std::nullopt});
    live::Server server(session, {"127.0.0.1", 0});
    for (int i = 0; i < 60; ++i) session.run_frame();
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
    std::uint64_t sent = 0;
    while (server.pages() == 0) std::this_thread::yield();
    for (auto _ : state) {
      session.run_frame();
      server.publish(encoder.encode(session, 60));
      ++sent;
      while (received.load() < sent) std::this_thread::yield();
    }
    done = true;
    server.publish("{}");
    server.stop();
    page.join();
  });
}

// The frame and its encoding alone, with no page: where a live frame's time goes.
void BM_Level1LiveFrameEncoded(benchmark::State& state) {
  bench::guarded(state, [&] {
    Folder data;
    live::Session session(game_registry(), {GLINTVALE_GAME_DIR "/build.json", "Level1", data.path, std::nullopt});
    for (int i = 0; i < 60; ++i) session.run_frame();
    live::FrameEncoder encoder;
    for (auto _ : state) {
      session.run_frame();
      benchmark::DoNotOptimize(encoder.encode(session, 60));
    }
  });
}

BENCHMARK(BM_Level1HeadlessFrame);
BENCHMARK(BM_Level1LiveFrameEncoded);
BENCHMARK(BM_Level1LiveFrame);

const bool figures = [] {
  bench::ratio_figure("live_frame_overhead_ratio", "BM_Level1LiveFrame", "BM_Level1HeadlessFrame");
  return true;
}();

}  // namespace
}  // namespace gv
