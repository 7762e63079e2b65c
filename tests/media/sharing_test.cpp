// The share sheet and the store link as the phone receives them.
#include "media/sharing.hpp"

#include <gtest/gtest.h>

#include "platform/phone/android.hpp"
#include "support/test_game.hpp"

namespace gv {

// Declared in gv, ahead of the unnamed namespace: inside that namespace it would name a different
// function with internal linkage, and the call in media_registry would find no definition.
void register_media(Registry& r);

namespace {

using phone::Android;
using phone::PhoneError;
using testing::TestGame;

// Looks at the hand-offs in the late per-frame phase, before the end of the frame.
class HandOffProbe : public Component {
 public:
  // Gets one count per frame, so the position in the vector tells which frame saw how many
  // hand-offs.
  std::vector<std::size_t> seen;
  void late_update() override { seen.push_back(Android(game()).hand_offs().size()); }
};

// The registry is built on first use and then shared by the tests here. The probe has to be added
// before finish() so that kMenu can name it like the game's own components.
const Registry& media_registry() {
  static const Registry r = [] {
    Registry reg;
    register_parts(reg);
    register_media(reg);
    reg.add<HandOffProbe>();
    reg.finish();
    return reg;
  }();
  return r;
}

// Share sets no fields and therefore shows the default subject and body, while ShareCustom shows
// that the scene's fields replace them.
const char* kMenu = R"({"name": "Menu", "objects": [
  {"name": "Share", "components": [{"type": "shareitfacebook"}, {"type": "Rateus"}, {"type": "HandOffProbe"}]},
  {"name": "ShareCustom", "components": [{"type": "shareitfacebook", "fields": {"subject": "Try it", "body": "a link"}}]}
]})";

// Two intents are nested: the outer chooser has an empty type and carries the title, and the inner
// send intent, held in its extras, carries the subject and the text.
json share_sheet(const std::string& subject, const std::string& body) {
  return {{"kind", "start_activity"},
          {"intent",
           {{"class", "android.content.Intent"},
            {"action", "android.intent.action.CHOOSER"},
            {"type", ""},
            {"extras",
             {{"android.intent.extra.TITLE", "Share Via"},
              {"android.intent.extra.INTENT",
               {{"class", "android.content.Intent"},
                {"action", "android.intent.action.SEND"},
                {"type", "text/plain"},
                {"extras", {{"android.intent.extra.SUBJECT", subject}, {"android.intent.extra.TEXT", body}}}}}}}}}};
}

// Each call runs a frame, so start, first press and second press are frames 1, 2 and 3. The probe
// sees 0, 0 and 1: the sheet of frame 2 is handed over after that frame's late phase and first
// shows in frame 3.
TEST(Sharing, TheShareSheetOpensAfterTheFrameOfThePress) {
  TestGame g({kMenu}, media_registry());
  g.start("Menu");
  g.call("Share", "shareitfacebook", "OnAndroidTextSharingClick");
  g.call("ShareCustom", "shareitfacebook", "OnAndroidTextSharingClick");
  const auto& offs = Android(g.game()).hand_offs();
  ASSERT_EQ(offs.size(), 2u);
  EXPECT_EQ(*offs[0].what,
            share_sheet("Glint Vale", "https://play.google.com/store/apps/details?id=com.Korvel.GlintVale"));
  EXPECT_EQ(*offs[1].what, share_sheet("Try it", "a link"));
  // The first press's frame: the late per-frame phase still saw nothing handed over.
  EXPECT_EQ(offs[0].frame, 2u);
  EXPECT_EQ(g.component<HandOffProbe>("Share").seen, (std::vector<std::size_t>{0, 0, 1}));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(Sharing, BothRatingRoutinesOpenTheStorePageAndIosDoesNothing) {
  TestGame g({kMenu}, media_registry());
  g.start("Menu");
  g.call("Share", "Rateus", "Rate");
  g.call("Share", "shareitfacebook", "RateUs");
  g.call("Share", "shareitfacebook", "OniOSTextSharingClick");
  // One more frame gives a late hand-off from the iOS routine time to appear; the list must still
  // hold just the two store links.
  g.frames(1);
  auto link = [](int frame) {
    return json{{"kind", "open_url"}, {"url", "market://details?id=com.Korvel.GlintVale"}, {"frame", frame}};
  };
  EXPECT_EQ(Android(g.game()).hand_offs_json(), json::array({link(2), link(3)}));
}

TEST(PhoneBridge, RefusesWhatTheClassesDoNotHave) {
  TestGame g({kMenu}, media_registry());
  const Android android(g.game());
  // Turns a refusal into its text for comparison. A call that is wrongly accepted yields "no
  // error" and fails the comparison, and an exception of another type escapes and fails the test.
  auto message = [](auto f) {
    try {
      f();
    } catch (const PhoneError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  auto intent = android.new_object("android.content.Intent");
  const auto intentClass = android.java_class("android.content.Intent");
  EXPECT_EQ(message([&] { android.java_class("android.content.Intnet"); }),
            "no Android class named android.content.Intnet");
  EXPECT_EQ(message([&] { intent.call("setActon", {"x"}); }), "no method setActon(text) on android.content.Intent");
  // putExtra exists but not with a single text, so the argument list counts as well as the name.
  // The message spells out the kinds of argument that were passed.
  EXPECT_EQ(message([&] { intent.call("putExtra", {"x"}); }), "no method putExtra(text) on android.content.Intent");
  EXPECT_EQ(message([&] { intentClass.get_static("ACTION_SENDTO"); }),
            "no static field ACTION_SENDTO on android.content.Intent");
  EXPECT_EQ(message([&] {
              // The first argument should be an intent; a text in its place is refused although
              // the name and the number of arguments fit.
              intentClass.call_static("createChooser", {"x", "Share Via"});
            }),
            "no method createChooser(text, text) on android.content.Intent");
  EXPECT_EQ(message([&] { android.current_activity().call("startActivity", {"x"}); }),
            "no method startActivity(text) on android.app.Activity");
  // A refused call leaves nothing behind, not even the startActivity just above.
  EXPECT_TRUE(android.hand_offs().empty());
}

}  // namespace
}  // namespace gv
