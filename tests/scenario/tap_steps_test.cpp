// Taps land where a finger would: the topmost raycast target under the point takes the touch, and
// a press of a button that such a tap would not reach fails, naming what is in the way.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Reference 1920 × 1080; positions from the centre, y up. Each button opens its own marker (off
// the canvas) when pressed.
std::string button(const std::string& name, const std::string& parent, int x, int y, bool active = true,
                   bool interactable = true) {
  return R"({"name": ")" + name + R"(", "parent": ")" + parent + R"(", "active": )" + (active ? "true" : "false") +
         R"(, "components": [
    {"type": "RectTransform", "fields": {"position": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [200, 100]}},
    {"type": "Image"}, {"type": "Tabs", "fields": {"Tab": ")" +
         name + R"(Pressed"}},
    {"type": "Button", "fields": {)" +
         (interactable ? "" : R"("interactable": false, )") + R"("on_click": [{"target": ")" + name +
         R"(", "component": "Tabs", "routine": "OpenTab"}]}}]},
  {"name": ")" +
         name + R"(Pressed", "active": false},)";
}

std::string image(const std::string& name, const std::string& parent, int x, int y, int w, int h) {
  return R"({"name": ")" + name + R"(", "parent": ")" + parent + R"(", "components": [
    {"type": "RectTransform", "fields": {"position": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " +
         std::to_string(h) + R"(]}}, {"type": "Image"}]},)";
}

const std::string kButtons[] = {"Covered", "Hidden", "Behind",    "PanelButton", "Locked",
                                "Left",    "Right",  "WithLabel", "Loose"};

std::string scene() {
  return R"({"name": "Taps", "objects": [
    {"name": "UI", "components": [{"type": "Canvas"}]},)" +
         button("Covered", "UI", -600, 300) + image("Cover", "UI", -600, 300, 300, 150) +  // screen centre (360, 240)
         button("Hidden", "UI", 0, 300, false) +                                           // (960, 240)
         R"({"name": "Group", "parent": "UI"},)" + button("Behind", "Group", 600, 300) +   // (1560, 240)
         image("Panel", "UI", 600, 0, 720, 1080) +
         button("PanelButton", "Panel", 0, -300) +                              // panel x 1200..1920; (1560, 840)
         button("Locked", "UI", -600, -300, true, false) +                      // (360, 840)
         button("Left", "UI", -150, -300) + button("Right", "UI", 150, -300) +  // x 710..910 and 1010..1210
         button("WithLabel", "UI", 0, 0) +                                      // (960, 540)
         R"({"name": "Caption", "parent": "WithLabel", "components": [{"type": "Label", "fields": {"text": "Go", "raycast_target": true}}]},
    {"name": "Sound", "parent": "UI", "components": [{"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0],
      "size": [80, 80]}}, {"type": "Toggle"}]},
    {"name": "Loose", "components": [{"type": "Tabs", "fields": {"Tab": "LoosePressed"}},
      {"type": "Button", "fields": {"on_click": [{"target": "Loose", "component": "Tabs", "routine": "OpenTab"}]}}]},
    {"name": "LoosePressed", "active": false}
  ]})";
}

class Taps : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_.path() + "/build.json") << R"({"name": "taps", "scenes": ["taps.json"]})";
    std::ofstream(folder_.path() + "/taps.json") << scene();
  }
  // Plays the steps after a first frame, then a frame, and checks that exactly `pressed` opened.
  int play(const std::string& steps, const std::string& pressed) {
    std::string checks;
    for (const std::string& b : kButtons)
      checks += R"(, {"do": "expect_active", "object": ")" + b + R"(Pressed", "active": )" +
                (b == pressed ? "true" : "false") + "}";
    const std::string file = folder_.path() + "/s.json";
    std::ofstream(file) << R"({"build": "build.json", "scene": "Taps", "steps": [{"do": "frames", "count": 1}, )" +
                               steps + R"(, {"do": "frames", "count": 1})" + checks + "]}";
    scenario::Options o;
    o.scenario = file;
    o.data = folder_.path() + "/data";
    std::ostringstream out, err;
    const int code = scenario::run(game_registry(), o, out, err);
    err_ = err.str();
    return code;
  }
  testing::TempFolder folder_;
  std::string err_;
};

TEST_F(Taps, EachTapPressesWhatAFingerThereWould) {
  struct Case {
    const char* tap;
    std::string pressed;  // empty: nothing
  };
  const Case cases[] = {
      {R"("object": "Covered")", ""},  // under a cover
      {R"("at": [360, 240])", ""},
      {R"("at": [460, 240])", ""},    // on the cover beside the button: still the cover
      {R"("object": "Hidden")", ""},  // a hidden button takes no tap
      {R"("object": "Behind")", ""},  // behind a panel
      {R"("object": "PanelButton")", "PanelButton"},
      {R"("object": "Locked")", ""},  // not interactable: it takes the touch and does nothing
      {R"("at": [960, 840])", ""},    // between two buttons
      {R"("at": [720, 800])", "Left"},
      {R"("at": [1100, 800])", "Right"},
      {R"("at": [1205, 840])", "Right"},        // Right, a later sibling, lies over the panel
      {R"("object": "Caption")", "WithLabel"},  // a label child of a button presses the button
      {R"("at": [1910, 10])", ""},
  };
  for (const Case& c : cases) {
    const std::string expect = c.pressed.empty() ? "null" : "\"" + c.pressed + "\"";
    EXPECT_EQ(play(std::string(R"({"do": "tap", )") + c.tap + R"(, "presses": )" + expect + "}", c.pressed), 0)
        << c.tap << "\n"
        << err_;
  }
}

TEST_F(Taps, APressThatATapWouldNotMakeFailsNamingWhatIsInTheWay) {
  struct Case {
    const char* button;
    std::string found;  // empty: the press goes through
  };
  const Case cases[] = {
      {"Covered", R"(found:    a tap at its centre (360, 240) reaches "Cover")"},
      {"Hidden", "found:    it is hidden"},
      {"Behind", R"(found:    a tap at its centre (1560, 240) reaches "Panel")"},
      {"Locked", "found:    it is not interactable"},
      {"Left", ""},
      {"Loose", ""},  // under no canvas: nothing covers it
  };
  for (const Case& c : cases) {
    const int code =
        play(std::string(R"({"do": "press", "object": ")") + c.button + "\"}", c.found.empty() ? c.button : "");
    EXPECT_EQ(code, c.found.empty() ? 0 : 1) << c.button << "\n" << err_;
    if (!c.found.empty()) EXPECT_NE(err_.find(c.found), std::string::npos) << err_;
  }
}

TEST_F(Taps, ATapFlipsAToggleEachTime) {
  const std::string is_on =
      R"({"do": "expect_field", "object": "Sound", "component": "Toggle", "field": "is_on", "value": )";
  EXPECT_EQ(
      play(R"({"do": "tap", "at": [40, 1040], "presses": "Sound"}, {"do": "frames", "count": 1}, )" + is_on +
               "true}, " + R"({"do": "tap", "object": "Sound"}, {"do": "frames", "count": 1}, )" + is_on + "false}",
           ""),
      0)
      << err_;
}

TEST_F(Taps, ATapThatReachesSomethingElseSaysWhat) {
  EXPECT_EQ(play(R"({"do": "tap", "at": [360, 240], "presses": "Covered"})", ""), 1);
  EXPECT_NE(err_.find(R"(what:     a tap at [360, 240])"), std::string::npos) << err_;
  EXPECT_NE(err_.find(R"(found:    it reaches "Cover", which takes no press)"), std::string::npos) << err_;
  EXPECT_EQ(play(R"({"do": "tap", "object": "Loose"})", ""), 2);
  EXPECT_NE(err_.find("stands under no canvas"), std::string::npos) << err_;
  EXPECT_EQ(play(R"({"do": "tap", "at": [1, 2], "object": "Left"})", ""), 2);
  EXPECT_NE(err_.find(R"(a tap needs either "at" or "object")"), std::string::npos) << err_;
}

}  // namespace
}  // namespace gv
