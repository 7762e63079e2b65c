// The per-frame phases hand each run of one type to that type's batch routine; what a component
// does to later ones of its own run, and failures in the middle of a run, must come out as they
// would one call at a time.
#include <gtest/gtest.h>

#include "platform/engine/registry.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

class Stepper : public Component {
 public:
  std::string id;
  bool fail = false;
  Ref<GameObject> switch_off, switch_on;  // their Steppers disabled / enabled by update()

  void update() override {
    say("update");
    if (switch_off) switch_off->get_component<Stepper>()->set_enabled(false);
    if (switch_on) switch_on->get_component<Stepper>()->set_enabled(true);
    if (fail) throw GameError("broken");
  }
  void late_update() override {
    say("late");
    if (fail) throw GameError("broken late");
  }
  void say(const char* what) { game().log().info(id + " " + what); }
};

// Another type of the same order, between Steppers in the scene: it splits their run in two.
class Other : public Component {
 public:
  void update() override { game().log().info("o update"); }
};

// Made in place of a Stepper, it would have its own update skipped.
class LoudStepper : public Stepper {
 public:
  void update() override { say("loud"); }
};

const Registry& test_registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Stepper>()
        .field("id", &Stepper::id)
        .field("fail", &Stepper::fail)
        .field("switch_off", &Stepper::switch_off)
        .field("switch_on", &Stepper::switch_on);
    r.add<Other>();
    r.finish();
    return r;
  }();
  return r;
}

std::string stepper(const char* name, const char* fields, bool enabled = true) {
  return std::string(R"({"name": ")") + name + R"(", "components": [{"type": "Stepper", "enabled": )" +
         (enabled ? "true" : "false") + R"(, "fields": )" + fields + "}]}";
}

TEST(FrameDispatch, RemovalsAdditionsAndFailuresInsideARunActAsOneCallAtATime) {
  const std::string scene = std::string(R"({"name": "S", "objects": [)") +
                            stepper("S1", R"({"id": "1", "switch_off": "S3", "switch_on": "S6"})") + "," +
                            stepper("S2", R"({"id": "2", "fail": true})") + "," +
                            R"({"name": "O", "components": [{"type": "Other"}]},)" + stepper("S3", R"({"id": "3"})") +
                            "," + stepper("S4", R"({"id": "4"})") + "," +
                            stepper("S5", R"({"id": "5", "fail": true, "switch_off": "S5"})") + "," +
                            stepper("S6", R"({"id": "6"})", false) + "]}";
  TestGame g({scene}, test_registry());
  g.start("S");
  // 3 is disabled by 1 before its turn; 5 disables itself, then fails, and is still the one
  // named; 6, enabled during the pass, waits for the next frame.
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"1 update", "2 update", "error: Stepper on 'S2', update: broken", "o update",
                                      "4 update", "5 update", "error: Stepper on 'S5', update: broken", "1 late",
                                      "2 late", "error: Stepper on 'S2', late update: broken late", "4 late"}));
  g.frames(1);
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"1 update", "2 update", "error: Stepper on 'S2', update: broken", "o update",
                                      "4 update", "6 update", "1 late", "2 late",
                                      "error: Stepper on 'S2', late update: broken late", "4 late", "6 late"}));
}

TEST(FrameDispatch, AMakerThatMakesAnotherClassIsRefused) {
  Registry r;
  r.add<Stepper>("Stepper", [] { return std::unique_ptr<Stepper>(std::make_unique<LoudStepper>()); });
  EXPECT_THROW(r.finish(), std::logic_error);
}

}  // namespace
}  // namespace gv
