// Main-thread hand-off: other threads post work; the frame loop runs it at the start of the next
// frame, on its own thread. Run under ThreadSanitizer by scripts/sanitize.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

class Ticker : public Component {
 public:
  void start() override { game().log().info("start"); }
  void update() override { game().log().info("update"); }
};

const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Ticker>();
    r.finish();
    return r;
  }();
  return r;
}

const char* kScene = R"({"name": "S", "objects": [{"name": "T", "components": [{"type": "Ticker"}]}]})";

// Work of thread t, number i, as a log text.
std::string item(int t, int i) { return std::to_string(t) + "." + std::to_string(i); }

TEST(HandOff, WorkPostedByThreadsRunsAtTheStartOfTheNextFrameOnTheMainThread) {
  constexpr int kThreads = 4, kEach = 50;
  TestGame g({kScene}, registry());
  g.start("S");
  g.new_lines();
  const auto main_thread = std::this_thread::get_id();
  std::atomic<int> off_main{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        g.game().post([&, t, i](Game& game) {
          if (std::this_thread::get_id() != main_thread) ++off_main;
          game.log().info(item(t, i));
        });
    });
  for (auto& th : threads) th.join();
  EXPECT_TRUE(g.new_lines().empty());  // nothing runs before the next frame

  const std::uint64_t frame = g.game().frame_count() + 1;
  g.frames(1);
  const auto& entries = g.log().entries();
  std::vector<std::string> lines = g.new_lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach + 1));
  EXPECT_EQ(lines.back(), "update");  // all of it before the frame's per-frame work
  for (std::size_t i = entries.size() - lines.size(); i < entries.size(); ++i) EXPECT_EQ(entries[i].frame, frame);
  // Each thread's work in the order it was posted.
  for (int t = 0; t < kThreads; ++t) {
    int next = 0;
    for (const std::string& line : lines)
      if (line.rfind(std::to_string(t) + ".", 0) == 0) {
        EXPECT_EQ(line, item(t, next++));
      }
    EXPECT_EQ(next, kEach);
  }
  EXPECT_EQ(off_main, 0);
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"update"}));  // and only once
}

TEST(HandOff, WorkPostedWhileFramesRunIsNeitherLostNorRunTwice) {
  constexpr int kThreads = 4, kEach = 500;
  TestGame g({kScene}, registry());
  g.start("S");
  std::vector<int> seen(kThreads * kEach, 0);  // touched by the main thread only
  std::vector<std::uint64_t> frame_of(kThreads * kEach, 0);
  std::uint64_t zero_ran = 0, follow_up_ran = 0;
  std::atomic<int> posted{0};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const int id = t * kEach + i;
        g.game().post([&, id](Game& game) {
          ++seen[static_cast<std::size_t>(id)];
          frame_of[static_cast<std::size_t>(id)] = game.frame_count();
          // Work posted from inside posted work waits for the frame after.
          if (id == 0) {
            zero_ran = game.frame_count();
            game.post([&](Game& later) { follow_up_ran = later.frame_count(); });
          }
        });
        ++posted;
        if (i % 64 == 0) std::this_thread::yield();
      }
    });
  // Frames run while the threads post.
  while (posted < kThreads * kEach) g.frames(1);
  for (auto& th : threads) th.join();
  g.frames(2);
  for (int id = 0; id < kThreads * kEach; ++id) ASSERT_EQ(seen[static_cast<std::size_t>(id)], 1) << "work " << id;
  // Within one thread, later work never runs in an earlier frame.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 1; i < kEach; ++i) {
      EXPECT_LE(frame_of[static_cast<std::size_t>(t * kEach + i - 1)],
                frame_of[static_cast<std::size_t>(t * kEach + i)]);
    }
  EXPECT_GT(zero_ran, 1u);  // after the first frame, the one that loaded the scene
  EXPECT_EQ(follow_up_ran, zero_ran + 1);
}

}  // namespace
}  // namespace gv
