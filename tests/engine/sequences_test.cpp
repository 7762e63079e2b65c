// More lifecycle cases: sequences side by side and with their object gone, and objects made at
// run time.
#include <gtest/gtest.h>

#include "platform/engine/sequence.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

class Steps : public Component {
 public:
  std::string id;
  void Both() {
    start_sequence("slow", slow());
    start_sequence("fast", fast());
  }
  void Every() {
    start_sequence("frame", frame());
    start_sequence("end", end());
    start_sequence("real", real());
  }
  void SelfDestruct() { start_sequence("self", self_destruct()); }
  void BothThenSay() {
    Both();
    say("after");
  }
  void Zero() {
    ZeroScaled();
    ZeroReal();
  }
  void ZeroScaled() { start_sequence("zero scaled", after(wait_seconds(0), "zero scaled")); }
  void ZeroReal() { start_sequence("zero real", after(wait_real_seconds(0), "zero real")); }
  void Three() {
    start_sequence("three scaled", after(wait_seconds(3), "three scaled"));
    start_sequence("three real", after(wait_real_seconds(3), "three real"));
  }

  Sequence slow() {
    say("slow 1");
    co_await wait_seconds(1);
    say("slow 2");
  }
  // Ends 0.5 + 1 = 1.5 seconds after it began, so its second step comes before slow's second, at 1
  // second, and its third after it.
  Sequence fast() {
    say("fast 1");
    co_await wait_seconds(0.5);
    say("fast 2");
    co_await wait_seconds(1);
    say("fast 3");
  }
  Sequence frame() {
    co_await next_frame();
    say("frame");
  }
  Sequence end() {
    co_await end_of_frame();
    say("end");
  }
  Sequence real() {
    co_await wait_real_seconds(0.1);
    say("real");
  }
  // Both parameters are taken by value because the coroutine keeps its own copies. A reference to
  // the text would dangle after the first wait, since the caller's temporary string is gone by
  // then.
  Sequence after(Wait w, std::string what) {
    co_await w;
    say(what);
  }
  Sequence self_destruct() {
    // Destroying only marks the object, so the step runs on to its next wait, and it is that wait
    // which never ends.
    object().destroy();
    say("marked");
    co_await next_frame();
    say("never");
  }
  void say(const std::string& what) { game().log().info(id + " " + what); }
};

class Counter : public Component {
 public:
  void awake() override { game().log().info("awake " + object().name()); }
  void start() override { game().log().info("start " + object().name()); }
  // Counts without logging, so the log holds only the waking and starting lines that the tests
  // compare.
  void update() override { ++updates; }
  int updates = 0;
};

const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Steps>()
        .field("id", &Steps::id)
        .routine("Both", &Steps::Both)
        .routine("Every", &Steps::Every)
        .routine("SelfDestruct", &Steps::SelfDestruct)
        .routine("Zero", &Steps::Zero)
        .routine("ZeroScaled", &Steps::ZeroScaled)
        .routine("ZeroReal", &Steps::ZeroReal)
        .routine("Three", &Steps::Three)
        .routine("BothThenSay", &Steps::BothThenSay);
    r.add<Counter>();
    r.finish();
    return r;
  }();
  return r;
}

// "Child" hangs under "A" so that the tests can see what hiding or destroying a parent does to the
// sequences of its child.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "A", "components": [{"type": "Steps", "fields": {"id": "a"}}]},
  {"name": "Child", "parent": "A", "components": [{"type": "Steps", "fields": {"id": "child"}}]}]})";

TEST(Sequences, TwoSequencesOfOneComponentRunSideBySide) {
  TestGame g({kScene}, registry());
  g.start("S");
  g.call("A", "Steps", "Both");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a slow 1", "a fast 1"}));
  g.seconds(0.5);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a fast 2"}));
  g.seconds(0.5);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a slow 2"}));
  g.seconds(0.5);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a fast 3"}));
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

TEST(Sequences, ASequenceAskedForOnAnInactiveObjectIsAnErrorAndTheRoutineGoesOn) {
  TestGame g({kScene}, registry());
  g.start("S");
  g.object("A").set_active(false);
  g.call("Child", "Steps", "BothThenSay");
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"error: Steps on 'Child', slow: cannot start a sequence on an inactive object",
                                      "error: Steps on 'Child', fast: cannot start a sequence on an inactive object",
                                      "child after"}));
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

TEST(Sequences, SequencesOfADestroyedObjectEndWhateverTheyWaitFor) {
  // The child goes with its parent. The object lasts until the end of the frame in which it was
  // destroyed, so waits due in that frame still end there; every later one ends the sequence.
  TestGame g({kScene}, registry());
  g.start("S");
  Steps& a = g.component<Steps>("A");
  Steps& child = g.component<Steps>("Child");
  a.Both();
  a.Every();
  child.Every();
  // Drops the first lines of slow and fast, which were logged at once.
  g.new_lines();
  // Two sequences from Both and three from each Every: 2 + 3 + 3 = 8.
  EXPECT_EQ(g.game().scheduler().waiting(), 8u);
  g.object("A").destroy();
  // The frame and end waits of both objects are due in this frame, which ends four of the eight.
  // The other four wait at least 0.1 seconds and go with their objects.
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a frame", "child frame", "a end", "child end"}));
  EXPECT_EQ(g.game().find("Child"), nullptr);
  // Longer than any wait left, so a sequence that had survived would have logged by now.
  g.seconds(3);
  EXPECT_TRUE(g.new_lines().empty());
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

TEST(Sequences, AWaitBegunDuringAFrameEndsInTheNextOneEvenAWaitOfNoTime) {
  TestGame g({kScene}, registry());
  g.start("S");
  // Begun in the calls phase, before due sequences run.
  Steps& a = g.component<Steps>("A");
  g.game().queue_call(a, *a.type().routine("Every"), json::array());
  g.game().queue_call(a, *a.type().routine("Zero"), json::array());
  g.frames(1);
  const std::uint64_t called = g.game().frame_count();
  const auto& log = g.log().entries();
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a end"}));  // the end of this very frame
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a frame", "a zero scaled", "a zero real"}));
  EXPECT_EQ(log.back().frame, called + 1);

  // The only wait begun in its frame waits as long.
  for (const char* routine : {"ZeroScaled", "ZeroReal"}) {
    SCOPED_TRACE(routine);
    g.game().queue_call(a, *a.type().routine(routine), json::array());
    g.frames(1);
    EXPECT_TRUE(g.new_lines().empty());
    g.frames(1);
    EXPECT_EQ(g.new_lines().size(), 1u);
  }
}

TEST(Sequences, TimeKeepsExactOverADayOfFramesAndWaitsEndOnTheirFrame) {
  // A day of 1/60 s frames: a third at each time scale, then back to 1.
  TestGame g({kScene}, registry());
  g.start("S");
  Game& game = g.game();
  // Eight hours at 60 frames a second: 1728000 frames. Scaled time grows by 28800, then 14400,
  // then 0 seconds, while real time grows by 28800 each time.
  const std::uint64_t third = 8 * 3600 * 60;
  struct Stretch {
    double scale, scaled_after, real_after;
  };
  for (const Stretch& s : {Stretch{1, 28800, 28800}, Stretch{0.5, 43200, 57600}, Stretch{0, 43200, 86400}}) {
    SCOPED_TRACE(s.scale);
    game.set_time_scale(s.scale);
    g.frames(static_cast<int>(third - (s.scale == 1 ? 1 : 0)));  // the first frame ran in start()
    // Adding a rounded frame length millions of times would let the error build up, so the
    // tolerance is kept tiny.
    EXPECT_NEAR(game.time(), s.scaled_after, 1e-9);
    EXPECT_NEAR(game.real_time(), s.real_after, 1e-9);
  }
  game.set_time_scale(1);
  Steps& a = g.component<Steps>("A");
  game.queue_call(a, *a.type().routine("Three"), json::array());
  // The queued call runs in this frame and the waits begin here. Three seconds are 180 frames, so
  // the next 179 stay silent and the one after them ends both waits.
  g.frames(1);
  g.new_lines();
  g.frames(179);
  EXPECT_TRUE(g.new_lines().empty());
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a three scaled", "a three real"}));
}

TEST(Sequences, ASequenceThatDestroysItsObjectFinishesItsStepOnly) {
  TestGame g({kScene}, registry());
  g.start("S");
  g.call("A", "Steps", "SelfDestruct");
  g.frames(3);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a marked"}));
  EXPECT_EQ(g.game().find("A"), nullptr);
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

TEST(Sequences, DisablingOnlyTheComponentLetsItsSequencesGoOn) {
  TestGame g({kScene}, registry());
  g.start("S");
  g.call("A", "Steps", "Both");
  g.component<Steps>("A").set_enabled(false);
  g.new_lines();
  // Covers the whole of fast, 1.5 seconds, and so also slow's single second.
  g.seconds(1.5);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"a fast 2", "a slow 2", "a fast 3"}));
}

TEST(RunTimeObjects, AreAsActiveAsTheirParentAndWakeAndStartWhenAdded) {
  TestGame g({kScene}, registry());
  g.start("S");
  g.new_lines();
  Game& game = g.game();
  GameObject& made = game.create_object("Made");
  made.set_tag("Enemy");
  EXPECT_TRUE(made.active_in_hierarchy());
  EXPECT_EQ(game.objects_with_tag("Enemy").size(), 1u);
  auto& counter = game.add_component<Counter>(made, "Counter");
  // Waking happens inside add_component, before any frame runs, while starting waits for the next
  // frame.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"awake Made"}));
  g.frames(2);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"start Made"}));
  // The frame in which the component starts also updates it, so two frames give two updates.
  EXPECT_EQ(counter.updates, 2);

  // Under a hidden parent an object is hidden too, and wakes when the parent is shown.
  GameObject& hidden = game.create_object("Hidden");
  hidden.set_active(false);
  GameObject& inner = game.create_object("Inner", &hidden);
  EXPECT_FALSE(inner.active_in_hierarchy());
  auto& inner_counter = game.add_component<Counter>(inner, "Counter");
  g.frames(1);
  EXPECT_TRUE(g.new_lines().empty());
  hidden.set_active(true);
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"awake Inner", "start Inner"}));
  // The frame spent hidden does not count; only the one after the parent was shown does.
  EXPECT_EQ(inner_counter.updates, 1);
}

}  // namespace
}  // namespace gv
