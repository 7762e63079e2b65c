// Pictures of the screen: the draw list's colours land where it puts them, texts break to fit
// their labels, the collider overlay is switched on, and the same frame gives the same bytes.
#include "report/screen_picture.hpp"

#include <gtest/gtest.h>

#include "game/registry.hpp"
#include "platform/engine/png.hpp"
#include "report/filmstrip.hpp"
#include "report/snapshot.hpp"
#include "support/test_game.hpp"

namespace gv::report {
namespace {

using testing::TestGame;

// Takes y counted down from the top of the picture, while the decoded texture counts its rows from
// the bottom: in a picture 360 high, y 10 reads row 349. Colours are packed red first and alpha
// last, so 0xFF0000FF is opaque red.
std::uint32_t pixel_at(const Texture& t, int x, int y) { return t.rgba(x, t.height - 1 - y); }

// The canvas reference equals the 640 by 360 pictures the tests ask for, so canvas units are
// pixels. Bar's anchors stretch it over the full width; Note is centred. Block alone has a
// collider, which the overlay's count relies on.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Cam", "components": [{"type": "Camera", "fields": {"background": [0, 0, 0, 1]}}]},
  {"name": "Block", "position": [-2, 0, 0], "components": [{"type": "SpriteRenderer", "fields": {"colour": [1, 0, 0, 1]}},
    {"type": "BoxCollider2D"}]},
  {"name": "UI", "components": [{"type": "Canvas", "fields": {"reference_resolution": [640, 360]}}]},
  {"name": "Bar", "parent": "UI", "components": [{"type": "RectTransform", "fields": {"anchor_min": [0, 1], "anchor_max": [1, 1],
    "pivot": [0.5, 1], "size": [0, 40]}}, {"type": "Image", "fields": {"colour": [0, 1, 0, 1]}}]},
  {"name": "Note", "parent": "UI", "components": [{"type": "RectTransform", "fields": {"size": [120, 200]}},
    {"type": "Label", "fields": {"text": "a text that is far too long for one line", "font_size": 20, "alignment": "upper_left"}}]}
]})";

TEST(ScreenPicture, ColoursLandWhereTheDrawListPutsThemAndTextsBreakToFit) {
  TestGame g{{kScene}};
  g.start("S");
  const Picture p = screen_picture(g.game(), {.width = 640, .height = 360});
  const Texture png = decode_png(to_png(p), "screen");
  ASSERT_EQ(std::pair(png.width, png.height), std::pair(640, 360));
  EXPECT_EQ(pixel_at(png, 320 - 72, 180), 0xFF0000FFu);  // the block, 36 pixels a unit left of the centre
  EXPECT_EQ(pixel_at(png, 10, 10), 0x00FF00FFu);         // the bar along the top
  EXPECT_EQ(pixel_at(png, 600, 300), 0x000000FFu);       // the camera's background
  std::vector<const Mark*> lines;
  for (const ObjectMarks& o : p.objects)
    if (o.name == "Note")
      for (const Mark& m : o.marks) lines.push_back(&m);
  // Each broken line is a mark of its own. Stopping here keeps lines[0] below from reading an
  // empty vector.
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR(lines[i]->at.y - lines[i - 1]->at.y, 24, 0.02);
  // Upper-left text starts within one line height of the top. Centred vertically, three lines of
  // 24 would begin near 80 + (200 - 72) / 2 = 144 and fail.
  EXPECT_LT(lines[0]->at.y, 80 + 24);  // from the top of its rectangle (y 80 to 280)

  const std::size_t plain = p.objects.size();
  // No frame is played in between, so the collider option is the one difference, and Block's
  // outline the one extra entry, added last.
  const Picture overlaid = screen_picture(g.game(), {.width = 640, .height = 360, .colliders = true});
  ASSERT_EQ(overlaid.objects.size(), plain + 1);
  EXPECT_EQ(overlaid.objects.back().name, "Block");
  EXPECT_TRUE(overlaid.objects.back().marks[0].dashed == false && overlaid.objects.back().marks[0].stroke != 0);
}

TEST(ScreenPicture, AnExpectationsPictureOutlinesAndNamesItsObject) {
  TestGame g{{kScene}};
  g.start("S");
  const Picture p = outlined_picture(g.game(), "Bar", {.width = 640, .height = 360});
  const ObjectMarks& last = p.objects.back();
  ASSERT_EQ(last.name, "Bar");
  ASSERT_EQ(last.marks.size(), 2u);
  // The outline stands 2 pixels outside the box: the left edge 0 becomes -2 and the bottom edge 40
  // becomes 42.
  EXPECT_EQ(last.marks[0].points.front().x, -2);  // around the bar's box, 640 by 40 at the top
  EXPECT_EQ(last.marks[0].points[2].y, 42);
  EXPECT_EQ(last.marks[1].text, "Bar");
  // An unknown name is no error: the picture comes back without the added entry.
  EXPECT_EQ(outlined_picture(g.game(), "Nobody", {.width = 640, .height = 360}).objects.size(), p.objects.size() - 1);
}

TEST(ScreenPicture, AFilmstripStaysAFewDozenPicturesSpreadOverTheRun) {
  TestGame g{{kScene}};
  g.start("S");
  Filmstrip film;
  for (int i = 0; i < 1000; ++i) {
    g.frames(1);
    film.frame(g.game());
  }
  EXPECT_EQ(film.spacing(), 32u);  // 1000 frames: 31 pictures 32 frames apart
  EXPECT_EQ(film.size(), 31u);
  EXPECT_NE(film.html().find("<figcaption>32</figcaption>"), std::string::npos);
}

TEST(ScreenPicture, TheSameFrameGivesTheSameBytes) {
  const std::string scene = GLINTVALE_GAME_DIR "/scenes/level1.json";
  // Both pictures are made from the scene file separately, overlay included, so an unstable order
  // or a value left over from the first would show as differing bytes.
  const Picture a = screen_snapshot(game_registry(), scene, std::nullopt, std::nullopt, {.colliders = true});
  const Picture b = screen_snapshot(game_registry(), scene, std::nullopt, std::nullopt, {.colliders = true});
  EXPECT_EQ(to_png(a), to_png(b));
  EXPECT_EQ(to_svg(a), to_svg(b));
}

}  // namespace
}  // namespace gv::report
