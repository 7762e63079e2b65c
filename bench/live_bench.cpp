// What playing live costs beside playing headless, over the sample game's first level: a live
// frame (the frame, finding whether it changed, its draw list and encoding when it did, and its
// delivery to a page connected over HTTP) against a headless frame of the same level. Each at rest
// (argument 0) and with the hero walking to and fro (argument 1). Costs are the CPU time of the
// whole process (the game thread and the server's threads); the page is a process of its own.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>  // mkdtemp
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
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

// A page in a process of its own, so that the CPU time measured is the server's alone: it asks
// for the frames and writes a byte down a pipe for each event it receives (a blank line ends one).
// Forked from a process with threads, it makes system calls only.
struct Page {
  pid_t pid = -1;
  int events = -1;  // the pipe's end to read
  explicit Page(int port) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    static constexpr char kAsk[] = "GET /frames HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    pid = ::fork();
    if (pid < 0) throw std::runtime_error("no fork");
    if (pid == 0) {
      ::close(fds[0]);
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      if (s < 0 || ::connect(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) ::_exit(1);
      if (::write(s, kAsk, sizeof kAsk - 1) != static_cast<ssize_t>(sizeof kAsk - 1)) ::_exit(1);
      static char bytes[1 << 16];
      char last = 0;  // an event's blank line may fall across two reads
      for (ssize_t n; (n = ::read(s, bytes, sizeof bytes)) > 0;)
        for (ssize_t i = 0; i < n; last = bytes[i++])
          if (bytes[i] == '\n' && last == '\n' && ::write(fds[1], "e", 1) != 1) ::_exit(1);
      ::_exit(0);
    }
    ::close(fds[1]);
    events = fds[0];
  }
  // Waits, off the CPU, until the page has received `n` more events; false when they did not all
  // come within `most`.
  bool received(std::uint64_t n, std::chrono::milliseconds most = std::chrono::seconds(10)) const {
    const auto until = std::chrono::steady_clock::now() + most;
    char bytes[256];
    while (n > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      pollfd p{events, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      const ssize_t got = ::read(events, bytes, std::min<std::uint64_t>(n, sizeof bytes));
      if (got <= 0) throw std::runtime_error("the page went away");
      n -= static_cast<std::uint64_t>(got);
    }
    return true;
  }
  ~Page() {
    ::close(events);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
};

// What the server's loop does for a frame (server.cpp): the frame when it changed, else a tick
// once a second (every 60 frames here). Each iteration that sends a frame waits, off the CPU,
// until the page has it, so the server's threads deliver every frame (none is overtaken by the
// next, as none is when frames come a sixtieth of a second apart) and their work is in the
// figure. Ticks are not waited for, a tick's delivery being far shorter than 60 frames: the end
// checks that the page had every one (`undelivered`), and the figure holds their work too.
void BM_Level1LiveFrame(benchmark::State& state) {
  bench::guarded(state, [&] {
    BenchSession s(state.range(0) != 0);
    live::Server server(s.session, {"127.0.0.1", 0});
    std::optional<Page> page(std::in_place, server.port());
    live::FrameEncoder encoder;
    std::uint64_t frames = 0, changed = 0, ticks = 0;
    while (server.pages() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (auto _ : state) {
      s.run_frame();
      ++frames;
      if (const std::string* frame = encoder.encode_if_changed(s.session, 60)) {
        server.publish(*frame);
        ++changed;
        if (!page->received(ticks + 1)) throw std::runtime_error("the page did not get a frame");
        ticks = 0;
      } else if (frames % 60 == 0) {
        server.publish_tick(encoder.tick(s.session, 60));
        ++ticks;
      }
    }
    std::uint64_t undelivered = 0;
    for (; ticks > 0 && !page->received(1, std::chrono::seconds(1)); --ticks) ++undelivered;
    state.counters["sent_share"] = frames ? static_cast<double>(changed) / frames : 0;
    state.counters["undelivered"] = static_cast<double>(undelivered);
    server.stop();
    page.reset();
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

BENCHMARK(BM_Level1HeadlessFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime();
BENCHMARK(BM_Level1LiveFrameGameThread)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Level1LiveFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime();

const bool figures = [] {
  using bench::cpu;
  bench::ratio_figure("live_frame_overhead_ratio", cpu("BM_Level1LiveFrame/0/process_time"),
                      cpu("BM_Level1HeadlessFrame/0/process_time"));
  bench::ratio_figure("live_frame_overhead_ratio_walking", cpu("BM_Level1LiveFrame/1/process_time"),
                      cpu("BM_Level1HeadlessFrame/1/process_time"));
  bench::ratio_figure("live_frame_game_thread_ratio", cpu("BM_Level1LiveFrameGameThread/0/0/process_time"),
                      cpu("BM_Level1HeadlessFrame/0/process_time"));
  bench::ratio_figure("live_frame_game_thread_ratio_walking", cpu("BM_Level1LiveFrameGameThread/1/0/process_time"),
                      cpu("BM_Level1HeadlessFrame/1/process_time"));
  return true;
}();

}  // namespace
}  // namespace gv
