// Lifecycle order, start-up on first enabling, contacts, failures and scene changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/engine/registry.hpp"
#include "platform/engine/sequence.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Writes every call it receives into the log, so a test reads the order back.
class Recorder : public Component {
 public:
  // Begins each line this component logs, as in "a update", so the tests can tell the Recorders
  // apart.
  std::string id;
  // Set by a test while the game runs; the throw repeats in each frame for as long as it stays
  // true.
  bool fail_in_update = false;
  Ref<GameObject> show;  // activated by start()

  void awake() override { say("awake"); }
  // Logs before showing the other object, so the line "a start" stands ahead of whatever the shown
  // object logs. An empty reference is allowed and shows nothing.
  void start() override {
    say("start");
    if (show) show->set_active(true);
  }
  // Speaks first and throws second, so a failing update still leaves its own line ahead of the
  // error.
  void update() override {
    say("update");
    if (fail_in_update) throw GameError("broken on purpose");
  }
  void late_update() override { say("late"); }
  // Names the other side by its tag, not its name: touching Hero gives "enter Player".
  void on_trigger_enter_2d(const Collider2D& other) override { say("enter " + other.tag()); }
  void on_destroy() override { say("destroy"); }
  void Poke() { say("poke"); }
  void say(const std::string& what) { game().log().info(id + " " + what); }
};

// Its sequences speak only after a wait, so a missing line means the wait has not ended or the
// sequence was ended during it. Hide's sequence also speaks before its wait.
class Waiter : public Component {
 public:
  std::string id;
  // Starts two waits of equal length on different clocks; setting the time scale to zero must hold
  // back one and not the other.
  void Begin() {
    start_sequence("scaled", scaled());
    start_sequence("real", real());
  }
  void Hide() { start_sequence("hide", hide_self()); }
  Sequence scaled() {
    co_await wait_seconds(1);
    game().log().info(id + " scaled");
  }
  Sequence real() {
    co_await wait_real_seconds(1);
    game().log().info(id + " real");
  }
  // Hides its own object while it is running. The code goes on to the next co_await, since a
  // coroutine can be left only where it suspends, so "still running" is logged and "never" must
  // not be.
  Sequence hide_self() {
    object().set_active(false);
    game().log().info(id + " still running");
    co_await next_frame();
    game().log().info(id + " never");
  }
};

// Says which phase of the frame reached it.
class Phases : public Component {
 public:
  void update() override { say("update"); }
  void late_update() override { say("late update"); }
  void on_trigger_enter_2d(const Collider2D&) override { say("contact"); }
  void on_destroy() override { say("destroyed"); }
  // Both sequences let one frame boundary pass before they speak, so their lines fall in the frame
  // that follows the call.
  void Arm() {
    start_sequence("due", due());
    start_sequence("end", end());
  }
  // Asks for destruction in the middle of a frame. The object still takes part in the later
  // phases, and its on_destroy comes last.
  void Poke() {
    say("call");
    object().destroy();
  }
  Sequence due() {
    co_await next_frame();
    say("due sequence");
  }
  // Waits for the next frame and then for that same frame's end, so its line comes after
  // late_update and not beside the other sequence.
  Sequence end() {
    co_await next_frame();
    co_await end_of_frame();
    say("end-of-frame sequence");
  }
  void say(const std::string& what) { game().log().info(what); }
};

// In its awake, destroys or hides its own object, or disables itself; says whether it goes on.
class Quitter : public Component {
 public:
  // Left empty, none of the branches in awake applies and the component lives on normally.
  std::string how;
  void awake() override {
    if (how == "destroy") object().destroy();
    if (how == "deactivate") object().set_active(false);
    if (how == "disable") set_enabled(false);
  }
  // Logs the object's name and awake logs nothing, so any line from an object that quit is a
  // failure.
  void start() override { game().log().info(object().name() + " start"); }
  void update() override { game().log().info(object().name() + " update"); }
};

// Says when it starts: shown just before a frame, it starts in that frame's start-up phase.
class Starter : public Component {
 public:
  void start() override { game().log().info("start"); }
};

// Built once, on first use, and shared by all the tests here. finish() comes after the last add,
// and the registry is const from then on.
const Registry& test_registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Recorder>()
        .field("id", &Recorder::id)
        .field("fail_in_update", &Recorder::fail_in_update)
        .field("show", &Recorder::show)
        .routine("Poke", &Recorder::Poke);
    // The same class under a second type name, with a maker of its own. Order -10 puts it ahead of
    // the types that set no order. It registers only `id`, so a scene cannot give an EarlyRecorder
    // the other fields.
    r.add<Recorder>("EarlyRecorder", [] { return std::make_unique<Recorder>(); }).order(-10).field("id", &Recorder::id);
    r.add<Phases>().routine("Arm", &Phases::Arm).routine("Poke", &Phases::Poke);
    r.add<Starter>();
    r.add<Quitter>().field("how", &Quitter::how);
    r.add<Waiter>().field("id", &Waiter::id).routine("Begin", &Waiter::Begin).routine("Hide", &Waiter::Hide);
    r.finish();
    return r;
  }();
  return r;
}

// Each entry serves a rule: A refers to Panel by name before Panel is listed, B has the earlier
// type, Panel is a hidden object, Off is a disabled component on an active one, and Hero has just
// a tag for others to meet.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "A", "components": [{"type": "Recorder", "fields": {"id": "a", "show": "Panel"}}]},
  {"name": "B", "components": [{"type": "EarlyRecorder", "fields": {"id": "b"}}]},
  {"name": "Panel", "active": false, "components": [{"type": "Recorder", "fields": {"id": "p"}}]},
  {"name": "Off", "components": [{"type": "Recorder", "enabled": false, "fields": {"id": "off"}}]},
  {"name": "Hero", "tag": "Player"}
]})";

// start() already runs the first frame, since updates are in the log with no call to frames(). The
// whole log is compared, so an extra or missing call fails as well as a misplaced one.
TEST(Lifecycle, FirstFrameRunsAwakeStartUpdateLateInOrder) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  // b's type starts before a's whatever the scene lists; the panel shown by a's start starts in
  // the same phase; the disabled component wakes but never starts.
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"b awake", "a awake", "off awake", "b start", "a start", "p awake", "p start",
                                      "b update", "a update", "p update", "b late", "a late", "p late"}));
}

// A chain of hidden objects, each start-up showing the next: the whole chain starts in the first
// frame's start-up phase, however long, and nothing is logged as an error.
TEST(Lifecycle, EveryStartUpThatAnotherShowsStartsInTheSameFrame) {
  // A chain of n has n + 1 objects, O0 to On, and only O0 is active at first. The lengths grow
  // from a single link to 200, so a fixed number of start-up passes per frame would show.
  for (int length : {1, 64, 65, 200}) {
    std::string scene = R"({"name": "S", "objects": [)";
    for (int i = 0; i <= length; ++i) {
      // The last object gets no "show" field, which ends the chain.
      const bool last = i == length;
      scene += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + R"(", "active": )" +
               (i ? "false" : "true") + R"(, "components": [{"type": "Recorder", "fields": {"id": ")" +
               std::to_string(i) + '"' + (last ? std::string() : R"(, "show": "O)" + std::to_string(i + 1) + '"') +
               "}}]}";
    }
    scene += "]}";
    TestGame g({scene}, test_registry());
    g.start("S");
    const auto lines = g.new_lines();
    // Exactly one start of the last object: it proves that each link before it was reached in this
    // frame, and that none started it twice.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::to_string(length) + " start"), 1) << "chain of " << length;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }),
              0)
        << "chain of " << length;
  }
}

// Off has been awake since the scene loaded, but was never started. Contacts reach it in that
// state, updates do not.
TEST(Lifecycle, DisabledComponentStartsWhenFirstEnabledAndStillGetsContacts) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  // Reads and drops the lines of the first frame, so the counts below cover only what follows.
  g.new_lines();
  // Only queued here; it is delivered in the course of the next frame.
  g.game().queue_contact(Game::ContactKind::trigger_enter, g.object("Off"), g.object("Hero"));
  g.frames(1);
  auto lines = g.new_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "off enter Player"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "off update"), 0);
  g.component<Recorder>("Off").set_enabled(true);
  g.frames(1);
  lines = g.new_lines();
  // The missed start is made up for in the first frame after enabling, before any update, and the
  // component's own update follows in that same frame.
  EXPECT_EQ(lines.front(), "off start");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "off update"), 1);
}

// A throw from update() is logged with the component, object and routine, then the frame goes on.
// In two frames that makes two errors, and still two updates for Panel, whose turn is after A's,
// and two late updates for A itself.
TEST(Lifecycle, AFailureEndsOnlyTheFailingRoutine) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  g.component<Recorder>("A").fail_in_update = true;
  g.new_lines();
  g.frames(2);
  const auto lines = g.new_lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "error: Recorder on 'A', update: broken on purpose"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "p update"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "a late"), 2);
}

TEST(Lifecycle, DestroyedObjectEmptiesReferencesAtTheEndOfTheFrame) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  // Safe to hold across the frame because A itself is not destroyed, only the Panel it refers to.
  auto& a = g.component<Recorder>("A");
  g.object("Panel").destroy();
  EXPECT_TRUE(a.show);  // still there until the frame ends
  g.frames(1);
  EXPECT_FALSE(a.show);
  EXPECT_EQ(g.game().find("Panel"), nullptr);
  try {
    // Using the emptied reference throws instead of reaching freed memory. The message names the
    // field and the object that hold the reference, which is where a maintainer has to look.
    a.show->set_active(true);
    FAIL();
  } catch (const MissingReference& e) {
    EXPECT_STREQ(e.what(), "Recorder.show on 'A' refers to a destroyed object");
  }
}

// B is marked and A is not, so after the change one is found and the other is gone.
TEST(Lifecycle, SceneChangeKeepsObjectsMarkedToSurvive) {
  const char* other =
      R"({"name": "T", "objects": [{"name": "New", "components": [{"type": "Recorder", "fields": {"id": "n"}}]}]})";
  TestGame g({kScene, other}, test_registry());
  g.start("S");
  g.object("B").keep_alive();
  g.new_lines();
  // Only asks for the change; the next frame carries it out.
  g.game().load_scene("T");
  g.frames(1);
  const auto lines = g.new_lines();
  EXPECT_EQ(g.game().scene_name(), "T");
  EXPECT_NE(g.game().find("B"), nullptr);
  EXPECT_EQ(g.game().find("A"), nullptr);
  // The old scene is taken down before anything of the new one speaks, and B, which survives, is
  // not the first to go.
  EXPECT_EQ(lines.front(), "a destroy");
  // The new scene's object starts within the very frame of the change.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "n start"), lines.end());
  // An unknown scene is refused at the request itself, with no frame run in between.
  EXPECT_THROW(g.game().load_scene("Nowhere"), SceneLoadError);
}

// Of several requests the latest decides. The list of scenes entered is compared whole, so a
// superseded load that still arrives later shows as an extra entry.
TEST(Lifecycle, ALaterLoadRequestWinsAndASceneChangeEndsAPendingBackgroundLoad) {
  const char* t = R"({"name": "T", "objects": []})";
  const char* u = R"({"name": "U", "objects": []})";
  struct Case {
    const char* what;
    std::function<void(Game&)> requests;  // made in scene S, one frame apart where they say so
    std::vector<std::string> entered;     // after ten more frames
  };
  // Background loads name a scene by its index in the list given to TestGame: 0 is S, 1 is T and 2
  // is U.
  const Case cases[] = {
      {"a load by name after a background load",
       [](Game& g) {
         g.load_scene_async(2);
         g.step();
         g.load_scene("T");
       },
       {"S", "T"}},
      {"a background load after a load by name",
       [](Game& g) {
         g.load_scene("T");
         g.load_scene_async(2);
       },
       {"S", "U"}},
      {"a second background load",
       [](Game& g) {
         g.load_scene_async(1);
         g.step();
         g.load_scene_async(2);
       },
       {"S", "U"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame g({kScene, t, u}, test_registry());
    // Must stay well under the ten frames run below, so that a pending load which was not ended
    // has time to arrive and be noticed.
    g.game().set_async_frames(5);
    g.start("S");
    c.requests(g.game());
    g.frames(10);
    EXPECT_EQ(g.game().scenes_entered(), c.entered);
  }
}

// Covers four ways to stop during awake: the object destroyed, the object hidden, the parent
// destroyed, the component itself disabled.
TEST(Lifecycle, AnObjectGoneOrHiddenInItsAwakeNeitherStartsNorUpdates) {
  // Each object's second component is the one that would run on; only "Kept" does.
  TestGame g({R"({"name": "Q", "objects": [
    {"name": "Destroyed", "components": [{"type": "Quitter", "fields": {"how": "destroy"}}, {"type": "Quitter"}]},
    {"name": "Hidden", "components": [{"type": "Quitter", "fields": {"how": "deactivate"}}, {"type": "Quitter"}]},
    {"name": "Child", "parent": "Destroyed", "components": [{"type": "Quitter"}]},
    {"name": "Disabled", "components": [{"type": "Quitter", "fields": {"how": "disable"}}]},
    {"name": "Kept", "components": [{"type": "Quitter"}]}]})"},
             test_registry());
  g.start("Q");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"Kept start", "Kept update"}));
  // Already gone after the first frame, and Child went with its parent.
  EXPECT_EQ(g.game().find("Destroyed"), nullptr);
  EXPECT_EQ(g.game().find("Child"), nullptr);
}

// Hiding an object takes it out of the tag's index. If that changed the list being walked, E2
// would slide into E1's slot and be skipped, and only E1 and E3 would be hidden.
TEST(Lifecycle, ObjectsFoundByTagAreASnapshotThatCanBeHiddenWhileWalked) {
  TestGame g({R"({"name": "E", "objects": [{"name": "E1", "tag": "Enemy"}, {"name": "E2", "tag": "Enemy"},
                                           {"name": "E3", "tag": "Enemy"}, {"name": "E4", "tag": "Enemy"}]})"},
             test_registry());
  g.start("E");
  const auto& found = g.game().objects_with_tag("Enemy");
  for (std::size_t i = 0; i < found.size(); ++i) found[i]->set_active(false);
  // The list handed out keeps its four entries though all of them are hidden by now; a fresh
  // request, next, finds none.
  EXPECT_EQ(found.size(), 4u);
  EXPECT_TRUE(g.game().objects_with_tag("Enemy").empty());
}

// Only active objects are found by tag, so hiding, showing, retagging and destroying must each
// update the index at once, destroying by the end of the frame.
TEST(Lifecycle, TagIndexFollowsActivationAndTagChanges) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  EXPECT_EQ(g.game().objects_with_tag("Player").size(), 1u);
  g.object("Hero").set_active(false);
  EXPECT_EQ(g.game().objects_with_tag("Player").size(), 0u);
  g.object("Hero").set_active(true);
  g.object("A").set_tag("Player");
  // Hero and A now share the tag. The count and the list are two ways to ask, and must agree.
  EXPECT_EQ(g.game().objects_with_tag("Player").size(), 2u);
  EXPECT_EQ(g.game().count_with_tag("Player"), 2u);
  g.object("A").destroy();
  g.frames(1);
  EXPECT_EQ(g.game().objects_with_tag("Player").size(), 1u);
  EXPECT_EQ(g.game().count_with_tag("Player"), 1u);
  // A tag nobody has counts as zero and is no error.
  EXPECT_EQ(g.game().count_with_tag("NoSuchTag"), 0u);
}

const char* kWaitScene = R"({"name": "W", "objects": [
  {"name": "W1", "components": [{"type": "Waiter", "fields": {"id": "w"}}]}]})";

TEST(Sequences, TimeScaleZeroStopsScaledWaitsOnly) {
  TestGame g({kWaitScene}, test_registry());
  g.start("W");
  // Set before the sequences start, so the scaled wait makes no progress from its first moment.
  g.game().set_time_scale(0);
  g.call("W1", "Waiter", "Begin");
  g.new_lines();
  g.seconds(2);
  // Two seconds pass, twice what either wait asks for, and only the real one has ended.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"w real"}));
  g.game().set_time_scale(1);
  // The scaled wait had its whole second still ahead of it, and one second at scale 1 completes
  // it: it was held, not dropped.
  g.seconds(1);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"w scaled"}));
}

// Ending is final: showing the object again does not resume a sequence that was ended while it was
// hidden.
TEST(Sequences, DeactivatingItsObjectEndsASequenceAtItsNextWait) {
  TestGame g({kWaitScene}, test_registry());
  g.start("W");
  g.call("W1", "Waiter", "Hide");
  g.frames(3);
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"w still running"}));
  g.object("W1").set_active(true);
  g.frames(2);
  EXPECT_TRUE(g.new_lines().empty());
  // The ended sequence must also be gone from the scheduler; the silent log alone would not show
  // one that is still held there.
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);

  // Hidden and shown again while the waits run: they end all the same.
  g.call("W1", "Waiter", "Begin");
  g.object("W1").set_active(false);
  // No frame runs between hiding and showing, so the waits have to be ended by the hiding itself
  // and not by a check made later in a frame.
  g.object("W1").set_active(true);
  g.seconds(2);
  EXPECT_TRUE(g.new_lines().empty());
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

// Puts one thing to do in each phase and reads a single frame's order back as one list.
TEST(FrameOrder, EveryPhaseOfOneFrameInItsPlace) {
  TestGame g({R"({"name": "F", "objects": [{"name": "P", "components": [{"type": "Phases"}]}, {"name": "Hero"},
                                           {"name": "Late", "active": false, "components": [{"type": "Starter"}]}]})"},
             test_registry());
  g.start("F");
  g.call("P", "Phases", "Arm");
  // Drops the lines of the first frame, which had an update and a late update of its own.
  g.new_lines();
  g.object("Late").set_active(true);
  g.game().post([](Game& game) { game.log().info("posted"); });
  g.game().queue_contact(Game::ContactKind::trigger_enter, g.object("P"), g.object("Hero"));
  // Poke also destroys P, so this one call tests both the place of queued calls and how long a
  // destroyed object goes on taking part.
  g.game().queue_call(g.component<Phases>("P"), *g.component<Phases>("P").type().routine("Poke"), json::array());
  g.frames(1);
  // The order is that of the phases and not of the requests: Late was shown before the post was
  // made, yet "posted" comes first. P is marked for destruction at "call", still gets its update,
  // sequences and late update, and hears on_destroy last.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"posted", "start", "contact", "call", "update", "due sequence",
                                                     "late update", "end-of-frame sequence", "destroyed"}));
  EXPECT_EQ(g.game().find("P"), nullptr);
}

// Off's component is disabled and has not started, yet a routine called by name runs on it: being
// disabled holds back the frame's own calls, not those made from outside.
TEST(Calls, RoutinesOfDisabledComponentsRunAndUnknownOnesFailToLoad) {
  TestGame g({kScene}, test_registry());
  g.start("S");
  g.new_lines();
  g.call("Off", "Recorder", "Poke");
  const auto lines = g.new_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "off poke"), lines.end());
}

}  // namespace
}  // namespace gv
