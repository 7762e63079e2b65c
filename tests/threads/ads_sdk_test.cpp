// The ad SDK raises its events on a thread of its own; they are handled on the main thread, in
// frames that the virtual clock alone decides. Run under ThreadSanitizer by scripts/sanitize.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ads/host_ads.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

const char* kScene = R"({"name": "S", "objects": [
  {"name": "Coins", "components": [{"type": "Label", "fields": {"text": "0"}}]},
  {"name": "Chest", "components": [{"type": "Treasure_video", "fields": {"coin": "Coins"}}]},
  {"name": "Hero", "tag": "Player"}
]})";

// Every log entry with its frame, after a busy run of loads and showings.
std::vector<std::string> busy_run() {
  TestGame g({kScene});
  auto& sdk = ads::host_ads(g.game());
  sdk.set_plan("", {{"latency", 0.1}, {"earn_after", 0.3}, {"close_after", 0.45}});
  g.start("S");
  for (int i = 0; i < 40; ++i) {
    g.trigger("Chest", "Hero");
    g.frames(i % 7 + 5);
    g.call("Chest", "Treasure_video", "Showvideoads");
    g.frames(i % 5 + 20);
  }
  g.seconds(2);
  std::vector<std::string> out;
  for (const LogEntry& e : g.log().entries()) out.push_back(std::to_string(e.frame) + " " + e.text);
  EXPECT_EQ(g.label("Coins"), "200000");
  return out;
}

TEST(AdSdkThreads, EventsAreHandledOnTheMainThreadInFramesFixedByTheClock) {
  // Games on several threads at once, each with its SDK thread: the same frames for every line.
  std::vector<std::vector<std::string>> runs(4);
  std::vector<std::thread> threads;
  for (auto& r : runs) threads.emplace_back([&r] { r = busy_run(); });
  for (auto& t : threads) t.join();
  ASSERT_EQ(runs[0].size(), 40u * 4);
  for (const auto& r : runs) EXPECT_EQ(r, runs[0]);
}

// A game at 0.1 s frames whose ads load after 0.25 s, and the names of the events handled.
struct AdSdkEvents : ::testing::Test {
  AdSdkEvents() {
    sdk.set_plan("", {{"latency", 0.25}});
    g.game().set_frame_step(0.1);
    g.start("S");
  }
  // Each of `events` of the ad adds its name to `handled` when handled, marked when off the main thread.
  void record(ads::Ad& ad, std::initializer_list<ads::AdEvent> events) {
    for (ads::AdEvent e : events)
      ad.subscribe(e, [this, e](ads::Ad&, const ads::EventData&) {
        handled.push_back(std::string(ads::event_name(e)) +
                          (std::this_thread::get_id() == main_thread ? "" : " off the main thread"));
      });
  }
  TestGame g{std::vector<std::string>{kScene}};
  ads::HostAds& sdk = ads::host_ads(g.game());
  const std::thread::id main_thread = std::this_thread::get_id();
  std::vector<std::string> handled;
};

TEST_F(AdSdkEvents, AnEventDueAtATimeIsHandledInTheFirstFrameThatReachesIt) {
  auto ad = sdk.create(ads::AdKind::rewarded, "unit");
  std::uint64_t loaded_frame = 0;
  ad->subscribe(ads::AdEvent::loaded, [&](ads::Ad&, const ads::EventData&) {
    EXPECT_EQ(std::this_thread::get_id(), main_thread);
    loaded_frame = g.game().frame_count();
  });
  ad->load(ads::AdRequest::plain());  // at 0.1 s, after frame 1: due at 0.35 s, reached in frame 4
  g.frames(2);
  EXPECT_EQ(ad->state(), ads::AdState::loading);
  g.frames(1);
  EXPECT_EQ(loaded_frame, 4u);
  EXPECT_TRUE(ad->is_loaded());
}

// Every event of a showing, including those due at once, runs its handlers on the main thread in
// a later frame's hand-off, never inside the call that caused it.
TEST_F(AdSdkEvents, HandlersRunOnTheMainThreadOnlyAndNeverInsideTheCall) {
  sdk.set_plan("", {{"earn_after", 0}, {"close_after", 0.1}});
  auto ad = sdk.create(ads::AdKind::rewarded, "unit");
  record(*ad, {ads::AdEvent::loaded, ads::AdEvent::opening, ads::AdEvent::earned_reward, ads::AdEvent::closed});
  ad->load(ads::AdRequest::plain());
  EXPECT_TRUE(handled.empty());
  g.seconds(0.5);
  ad->show();
  EXPECT_EQ(handled, std::vector<std::string>{"loaded"}) << "nothing of the showing within the call";
  g.seconds(0.5);
  EXPECT_EQ(handled, (std::vector<std::string>{"loaded", "opening", "earned_reward", "closed"}));
}

// A second load before the first is answered: only the answer to the latest counts.
TEST_F(AdSdkEvents, ALoadAskedForAgainTakesTheAnswerToTheLatestRequestOnly) {
  auto ad = sdk.create(ads::AdKind::rewarded, "unit");
  record(*ad, {ads::AdEvent::loaded, ads::AdEvent::failed_to_load});
  ad->load(ads::AdRequest::plain());  // fills, answered in frame 4
  g.frames(1);
  sdk.set_plan("", {{"fill", false}});
  ad->load(ads::AdRequest::plain());  // no fill, answered in frame 5
  g.frames(2);
  EXPECT_EQ(ad->state(), ads::AdState::loading) << "the first answer is no longer awaited";
  EXPECT_TRUE(handled.empty());
  g.frames(1);
  EXPECT_EQ(ad->state(), ads::AdState::failed);
  EXPECT_EQ(handled, std::vector<std::string>{"failed_to_load"});
}

}  // namespace
}  // namespace gv
