// An animator's state machine: where it starts, which transition it takes and when, and what
// entering a state does to its object.
#include <gtest/gtest.h>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/part_state.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// A pop-up that closes (hides) on "change", through a closing state that waits for "done".
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Popup", "components": [{"type": "Animator", "fields": {
    "states": [{"name": "Open"}, {"name": "Closing"}, {"name": "Closed", "on_enter": "hide"}],
    "transitions": [{"from": "Open", "to": "Closing", "when": "change"},
                    {"from": "Open", "to": "Closed", "when": "skip"},
                    {"from": "Closing", "to": "Closed", "when": "done", "is": false}]}}]},
  {"name": "Plain", "components": [{"type": "Animator"}]}
]})";

TEST(AnimatorStates, TransitionsAreTakenOneAFrameWhileEnabledAndEnteringMayHide) {
  TestGame g{{kScene}};
  g.start("S");
  auto& popup = g.component<Animator>("Popup");
  EXPECT_EQ(popup.current_state(), "Open");
  EXPECT_EQ(part_state(popup)["state"], "Open");
  EXPECT_FALSE(part_state(g.component<Animator>("Plain")).contains("state"));

  popup.set_enabled(false);
  popup.set_bool("change", true);
  popup.set_bool("skip", true);
  g.frames(3);
  EXPECT_EQ(popup.current_state(), "Open");  // a disabled animator stands still

  popup.set_enabled(true);
  g.frames(1);
  EXPECT_EQ(popup.current_state(), "Closing");  // the first transition that holds, and only one
  EXPECT_TRUE(g.active("Popup"));
  g.frames(1);
  EXPECT_EQ(popup.current_state(), "Closed");  // "done" never set reads false
  EXPECT_FALSE(g.active("Popup"));
}

// An animator given its transitions while the game runs takes them from the next frame: one
// without any sits out the frame's runs until then.
TEST(AnimatorStates, TransitionsSetWhileRunningAreTakenFromTheNextFrame) {
  TestGame g{{R"({"name": "S", "objects": [{"name": "Popup", "components": [{"type": "Animator", "fields": {
    "states": [{"name": "Open"}, {"name": "Closed", "on_enter": "hide"}]}}]}]})"}};
  g.start("S");
  auto& popup = g.component<Animator>("Popup");
  popup.set_bool("close", true);
  g.frames(2);
  EXPECT_EQ(popup.current_state(), "Open");
  g.game().set_field(popup, *popup.type().field("transitions"),
                     nlohmann::json::parse(R"([{"from": "Open", "to": "Closed", "when": "close"}])"));
  g.frames(1);
  EXPECT_EQ(popup.current_state(), "Closed");
  EXPECT_FALSE(g.active("Popup"));
}

// A pop-up that hid itself on "change" opens and closes again each time it is shown: hiding resets
// the machine and its parameters, while disabling only the animator does not.
TEST(AnimatorStates, HidingResetsTheMachineSoAPopupClosesEveryTime) {
  TestGame g{{kScene}};
  g.start("S");
  auto& popup = g.component<Animator>("Popup");
  for (int shown = 1; shown <= 3; ++shown) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(popup.current_state(), "Open");
    EXPECT_FALSE(popup.get_bool("skip"));
    popup.set_bool("skip", true);
    g.frames(1);
    EXPECT_FALSE(g.active("Popup"));
    EXPECT_EQ(popup.current_state(), "Closed");  // kept while hidden
    EXPECT_TRUE(popup.get_bool("skip"));
    g.object("Popup").set_active(true);
  }
  popup.set_bool("change", true);
  popup.set_enabled(false);
  popup.set_enabled(true);
  g.frames(1);
  EXPECT_EQ(popup.current_state(), "Closing");
}

TEST(AnimatorStates, AStateMachineThatDoesNotHoldTogetherIsRefused) {
  const std::string at = R"(scene file "s.json", object "A", component "Animator", field )";
  const std::pair<const char*, std::string> cases[] = {
      {R"("states": [{"name": "X", "on_enter": "fade"}])",
       at + R"("states[0]": on_enter is "show", "hide" or "nothing", found "fade")"},
      {R"("states": [{"name": "X"}, {"name": "X"}])", at + R"("states[1]": a second state named "X")"},
      {R"("states": [{"on_enter": "hide"}])", at + R"("states[0]": a state needs a name)"},
      {R"("states": [{"name": "X"}], "transitions": [{"from": "X", "to": "Y", "when": "change"}])",
       at + R"("transitions[0]": to names no state: "Y")"},
      {R"("states": [{"name": "X"}], "transitions": [{"from": "X", "to": "X"}])",
       at + R"("transitions[0]": a transition needs the parameter it waits for)"},
  };
  for (const auto& [fields, message] : cases) {
    const std::string doc =
        std::string(R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Animator", "fields": {)") +
        fields + "}}]}]}";
    try {
      parse_scene(game_registry(), json::parse(doc), "s.json");
      ADD_FAILURE() << "loaded " << fields;
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace gv
