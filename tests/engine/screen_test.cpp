// The screen: rectangles laid out on a canvas, the draw list of a frame (the world through the
// camera, then the canvas), the follow camera, and the scene checks of the screen's parts.
#include "platform/engine/screen.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

std::string rect(const char* fields) { return std::string(R"({"type": "RectTransform", "fields": {)") + fields + "}}"; }

TEST(Screen, RectanglesLayOutInTheirParentsAndScaleWithTheCanvas) {
  const std::string scene =
      R"({"name": "S", "objects": [
    {"name": "UI", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1920, 1080], "match": 1}}]},
    {"name": "Centred", "parent": "UI", "components": [)" +
      rect(R"("size": [200, 100])") + R"(]},
    {"name": "TopRight", "parent": "UI", "components": [)" +
      rect(
          R"("anchor_min": [1, 1], "anchor_max": [1, 1], "pivot": [1, 1], "position": [-10, -20], "size": [300, 50])") +
      R"(]},
    {"name": "Stretched", "parent": "UI", "components": [)" +
      rect(R"("anchor_min": [0, 0], "anchor_max": [1, 0.5], "size": [-40, -40])") + R"(]},
    {"name": "Inner", "parent": "Stretched", "components": [)" +
      rect(R"("anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [100, 100])") + R"(]},
    {"name": "Plain", "parent": "TopRight"}
  ]})";
  TestGame g{{scene}};
  g.start("S");
  struct Case {
    const char* object;
    float width, height;
    ScreenBox box;
  };
  const Case cases[] = {
      {"Centred", 1920, 1080, {860, 490, 200, 100}},
      {"TopRight", 1920, 1080, {1610, 20, 300, 50}},
      {"Stretched", 1920, 1080, {20, 560, 1880, 500}},  // a negative size insets stretched anchors
      {"Inner", 1920, 1080, {20, 960, 100, 100}},
      {"Plain", 1920, 1080, {1610, 20, 300, 50}},  // no rectangle: the parent's
      {"Centred", 1280, 720, {1280 / 2.0f - 200 / 3.0f, 360 - 100 / 3.0f, 400 / 3.0f, 200 / 3.0f}},
      {"TopRight", 960, 1080, {950 - 300, 20, 300, 50}},  // matched by the height: reference pixels stay
  };
  for (const Case& c : cases) {
    const ScreenBox b = *screen_box(g.object(c.object), c.width, c.height);
    EXPECT_NEAR(b.x, c.box.x, 1e-3) << c.object << " at " << c.width;
    EXPECT_NEAR(b.y, c.box.y, 1e-3) << c.object << " at " << c.width;
    EXPECT_NEAR(b.width, c.box.width, 1e-3) << c.object << " at " << c.width;
    EXPECT_NEAR(b.height, c.box.height, 1e-3) << c.object << " at " << c.width;
  }
}

TEST(Screen, TheDrawListIsTheWorldThroughTheCameraThenTheCanvasInHierarchyOrder) {
  TestGame g{{R"({"name": "S", "objects": [
    {"name": "Cam", "position": [10, 0, -10], "components": [{"type": "Camera", "fields": {"orthographic_size": 5, "background": [0, 0, 1, 1]}}]},
    {"name": "Front", "position": [10, 0, 0], "components": [{"type": "SpriteRenderer", "fields": {"sprite": "coin", "order_in_layer": 2, "flip_x": true}}]},
    {"name": "Back", "position": [12, 1, 0], "scale": [2, 1, 1], "components": [{"type": "SpriteRenderer", "fields": {"colour": [0, 1, 0, 1]}}]},
    {"name": "UI", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720]}}]},
    {"name": "Panel", "parent": "UI", "components": [{"type": "Image", "fields": {"colour": [1, 1, 1, 0.5]}}]},
    {"name": "Buy", "parent": "Panel", "components": [)" +
              rect(R"("size": [200, 80])") + R"(,
      {"type": "Button", "fields": {"interactable": false, "disabled_colour": [0.5, 0.5, 0.5, 1]}}]},
    {"name": "BuyText", "parent": "Buy", "components": [{"type": "Label", "fields": {"text": "Buy", "font_size": 30, "alignment": "upper_left"}}]},
    {"name": "Health", "parent": "UI", "components": [)" +
              rect(R"("size": [100, 10])") + R"(,
      {"type": "Slider", "fields": {"value": 3, "max_value": 4}}]},
    {"name": "Hidden", "parent": "UI", "active": false, "components": [{"type": "Image"}]}
  ]})"}};
  g.game().assets().add(Texture::filled("sheet", 16, 16, 0xFFFFFFFF));
  g.game().assets().add(Sprite{"coin", "sheet", {0, 0, 16, 16}});
  g.start("S");
  const DrawList list = draw_list(g.game(), 640, 360);
  EXPECT_EQ(list.background, (Colour{0, 0, 1, 1}));
  std::vector<std::string> order;
  for (const DrawItem& d : list.items) order.push_back(d.object);
  EXPECT_EQ(order, (std::vector<std::string>{"Back", "Front", "Panel", "Buy", "BuyText", "Health", "Health"}));
  const DrawItem& front = list.items[1];  // 36 pixels a unit: the camera shows 10 units of height
  EXPECT_EQ(front.kind, DrawItem::Kind::sprite);
  EXPECT_TRUE(front.world && front.flip_x);
  EXPECT_EQ(front.box, (ScreenBox{320 - 18, 180 - 18, 36, 36}));
  EXPECT_EQ(list.items[0].box, (ScreenBox{320 + 72 - 36, 180 - 36 - 18, 72, 36}));  // scaled by its object
  EXPECT_EQ(list.items[2].box, (ScreenBox{0, 0, 640, 360}));
  EXPECT_EQ(list.items[3].colour, (Colour{0.5f, 0.5f, 0.5f, 1}));  // the disabled look
  const DrawItem& text = list.items[4];
  EXPECT_EQ(text.kind, DrawItem::Kind::text);
  EXPECT_EQ(text.text, "Buy");
  EXPECT_FLOAT_EQ(text.font_size, 15);  // half the reference size
  EXPECT_EQ(text.box, (ScreenBox{270, 160, 100, 40}));
  EXPECT_EQ(std::pair(text.align_x, text.align_y), std::pair(0.0f, 0.0f));
  EXPECT_FLOAT_EQ(list.items[6].box.width, 37.5f);  // the slider's fill: three quarters of 50

  // A kept list made again holds what a new one does, when items shift kinds, go and come back.
  DrawList kept = list;
  for (const char* hide : {"Back", "Panel", ""}) {
    if (*hide)
      g.object(hide).set_active(false);
    else
      g.object("Panel").set_active(true);
    draw_list(g.game(), 640, 360, kept);
    EXPECT_EQ(kept.items, draw_list(g.game(), 640, 360).items) << hide;
  }
}

// A list made right after a change, with no frame between, shows it: the pass over the hierarchy
// that a renderer's lists share is made again whenever what it found may have changed.
TEST(Screen, TheDrawListShowsEveryChangeMadeSinceTheLastList) {
  TestGame g{{R"({"name": "S", "objects": [
    {"name": "Cam", "components": [{"type": "Camera", "fields": {"orthographic_size": 5}}]},
    {"name": "A", "components": [{"type": "SpriteRenderer", "fields": {"order_in_layer": 1}}]},
    {"name": "B", "components": [{"type": "SpriteRenderer"}]},
    {"name": "UI", "components": [{"type": "Canvas"}]},
    {"name": "Panel", "parent": "UI", "components": [{"type": "Image"}]},
    {"name": "Text", "parent": "Panel", "components": [{"type": "Label", "fields": {"text": "one"}}]}
  ]})"}};
  g.start("S");
  DrawList kept;
  auto names = [&] {
    draw_list(g.game(), 640, 360, kept);
    std::string out;
    for (const DrawItem& d : kept.items) out += d.object + (d.text.empty() ? " " : "=" + d.text + " ");
    return out;
  };
  ASSERT_EQ(names(), "B A Panel Text=one ");
  struct Case {
    const char* change;
    std::function<void()> make;
    const char* items;
  };
  const Case cases[] = {
      {"an order in layer", [&] { g.object("B").get_component<SpriteRenderer>()->order_in_layer = 2; },
       "A B Panel Text=one "},
      {"a text", [&] { g.object("Text").get_component<Label>()->text = "two"; }, "A B Panel Text=two "},
      {"a sprite disabled", [&] { g.object("A").get_component<SpriteRenderer>()->set_enabled(false); },
       "B Panel Text=two "},
      {"a panel hidden", [&] { g.object("Panel").set_active(false); }, "B "},
      {"a panel shown", [&] { g.object("Panel").set_active(true); }, "B Panel Text=two "},
      {"an object made",
       [&] {
         GameObject& late = g.game().create_object("Late", &g.object("UI"));
         g.game().add_component<Image>(late, "Image");
       },
       "B Panel Text=two Late "},
      {"a sprite enabled", [&] { g.object("A").get_component<SpriteRenderer>()->set_enabled(true); },
       "A B Panel Text=two Late "},
      {"an object destroyed",
       [&] {
         g.object("B").destroy();
         g.game().step();
       },
       "A Panel Text=two Late "},
  };
  for (const Case& c : cases) {
    c.make();
    EXPECT_EQ(names(), c.items) << c.change;
  }
  g.object("Cam").get_component<Camera>()->orthographic_size = 10;  // the camera's fields are read anew
  draw_list(g.game(), 640, 360, kept);
  EXPECT_FLOAT_EQ(kept.pixels_per_unit, 18);
}

// A kept list takes over from the last one only what is still so: texts of any length that differ
// anywhere, names its holder changed, a canvas fit of another size, any alignment.
TEST(Screen, AKeptListMadeAgainHoldsWhatANewOneDoes) {
  TestGame g{{R"({"name": "S", "objects": [
    {"name": "UI", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1280, 720]}}]},
    {"name": "Text", "parent": "UI", "components": [)" +
              rect(R"("anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "size": [300, 50])") +
              R"(, {"type": "Label", "fields": {"text": "x"}}]}
  ]})"}};
  g.start("S");
  Label& label = *g.object("Text").get_component<Label>();
  DrawList kept;
  draw_list(g.game(), 640, 360, kept);
  const std::string base = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEF";
  for (std::size_t n = 1; n <= base.size(); ++n)
    for (std::size_t at = 0; at < n; ++at) {
      std::string text = base.substr(0, n);
      text[at] = '#';
      label.text = text;
      draw_list(g.game(), 640, 360, kept);
      ASSERT_EQ(kept.items.at(0).text, text) << n << " bytes, changed at " << at;
    }
  kept.items[0].object[1] = 'E';  // changed by the list's holder, the length kept
  kept.items[0].text.back() = '!';
  draw_list(g.game(), 640, 360, kept);
  EXPECT_EQ(kept.items, draw_list(g.game(), 640, 360).items);

  // The layout follows the canvas's fields, the rectangles and the screen's size: each change
  // made between two lists of one size, each size after every change.
  Canvas& canvas = *g.object("UI").get_component<Canvas>();
  RectTransform& place = *g.object("Text").get_component<RectTransform>();
  auto flip = [](Watched<Vec2>& field, Vec2 a, Vec2 b) { field = field.get() == a ? b : a; };
  const std::function<void()> changes[] = {
      [] {},
      [&] {
        flip(canvas.reference_resolution, {1920, 1080}, {1280, 720});
      },
      [&] { canvas.match = canvas.match.get() == 1 ? 0.0f : 1.0f; },
      [&] {
        flip(place.position, {30, 40}, {0, 0});
      },
      [&] {
        flip(place.anchor_max, {1, 1}, {0, 0});
      },
  };
  for (const auto& [w, h] : {std::pair{640, 360}, std::pair{1280, 720}, std::pair{500, 900}})
    for (std::size_t i = 0; i < std::size(changes); ++i) {
      changes[i]();
      draw_list(g.game(), w, h, kept);
      EXPECT_EQ(kept.items.at(0).box, *screen_box(g.object("Text"), static_cast<float>(w), static_cast<float>(h)))
          << "change " << i << " at " << w << "x" << h;
    }

  struct Align {
    const char* alignment;
    float x, y;
  };
  const Align aligns[] = {{"upper_left", 0, 0},     {"middle_center", 0.5f, 0.5f}, {"lower_right", 1, 1},
                          {"middle_left", 0, 0.5f}, {"upper_right", 1, 0},         {"lower_center", 0.5f, 1},
                          {"left", 0, 0.5f},        {"x_right", 1, 0.5f},          {"upper__left", 0.5f, 0},
                          {"middle_", 0.5f, 0.5f},  {"lower", 0.5f, 0.5f},         {"", 0.5f, 0.5f}};
  for (const Align& a : aligns) {
    label.alignment = a.alignment;
    draw_list(g.game(), 640, 360, kept);
    EXPECT_EQ(std::pair(kept.items.at(0).align_x, kept.items.at(0).align_y), std::pair(a.x, a.y)) << a.alignment;
  }
}

// A pointer position and a tap at the same numbers are the same spot: the pointer's pixels on the
// engine's screen (from the lower left) fall where the layout at that screen's size puts the point.
TEST(Screen, PointerPositionsAreTapPointsOnTheEnginesScreen) {
  TestGame g{
      {R"({"name": "S", "objects": [
    {"name": "UI", "components": [{"type": "Canvas", "fields": {"reference_resolution": [1600, 900], "match": 0}}]},
    {"name": "TopLeft", "parent": "UI", "components": [)" +
       rect(
           R"("anchor_min": [0, 1], "anchor_max": [0, 1], "pivot": [0, 1], "position": [30, -40], "size": [100, 60])") +
       R"(]},
    {"name": "Low", "parent": "UI", "components": [)" +
       rect(R"("position": [200, -300], "size": [50, 50])") + R"(]}
  ]})"}};
  g.start("S");
  for (const int height : {900, 1080, 1920, 451}) {
    g.game().screen().height = height;
    const float h = static_cast<float>(height), w = h * 1600 / 900;
    for (const char* object : {"TopLeft", "Low"}) {
      const ScreenBox tap = *screen_box(g.object(object), 1600, 900), seen = *screen_box(g.object(object), w, h);
      const Vec2 p = pointer_pixels(g.game(), {tap.centre_x(), tap.centre_y()});
      EXPECT_NEAR(p.x, seen.centre_x(), 1e-2) << object << " at " << height;
      EXPECT_NEAR(h - p.y, seen.centre_y(), 1e-2) << object << " at " << height;
    }
  }
  g.game().screen().height = 1800;
  EXPECT_EQ(pointer_pixels(g.game(), {0, 0}), (Vec2{0, 1800}));  // the tap screen's top left
  EXPECT_EQ(pointer_pixels(g.game(), {1600, 900}), (Vec2{3200, 0}));
}

TEST(Screen, TheFollowCameraKeepsItsViewWithinTheBounds) {
  TestGame g{{R"({"name": "S", "objects": [
    {"name": "Hero", "position": [0, 0, 0]},
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {"orthographic_size": 2, "aspect": 2}},
      {"type": "CameraFollow", "fields": {"target": "Hero", "offset": [0, 1], "bounds_min": [-10, -5], "bounds_max": [30, 3]}}]}
  ]})"}};
  g.start("S");
  struct Case {
    Vec3 hero;
    Vec3 camera;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 1, -10}}, {{-20, 0, 0}, {-6, 1, -10}}, {{29, 10, 0}, {26, 1, -10}}, {{5, -9, 0}, {5, -3, -10}}};
  for (const Case& c : cases) {
    g.object("Hero").transform().set_position(c.hero);
    g.frames(1);
    EXPECT_EQ(g.object("Cam").transform().position(), c.camera) << c.hero.x << ", " << c.hero.y;
  }
}

TEST(Screen, BadRectanglesCanvasesAndSpritesAreRefusedNamingTheField) {
  const std::string at = R"(scene file "s.json", object "A", component )";
  const std::pair<std::string, std::string> cases[] = {
      {rect(R"("size": [-5, 10])"), at + R"("RectTransform", field "size": a rectangle's size may not be negative)"},
      {rect(R"("anchor_min": [0, -0.5])"),
       at + R"("RectTransform", field "anchor_min": each part is from 0 to 1, found [0,-0.5])"},
      {rect(R"("anchor_max": [1.5, 1])"),
       at + R"("RectTransform", field "anchor_max": each part is from 0 to 1, found [1.5,1])"},
      {rect(R"("anchor_min": [0.8, 0], "anchor_max": [0.2, 1])"),
       at + R"("RectTransform", field "anchor_min": lies above or right of anchor_max)"},
      {R"({"type": "Canvas"})",
       at + R"("Canvas", field "reference_resolution": a canvas may not stand inside another canvas ("UI"))"},
      {R"({"type": "Image", "fields": {"sprite": "nothing"}})",
       at + R"("Image", field "sprite": no sprite asset named "nothing" in the build's asset list)"},
      {R"({"type": "Label", "fields": {"alignment": "middle"}})",
       at +
           R"("Label", field "alignment": is upper_, middle_ or lower_ followed by left, center or right, found "middle")"},
  };
  AssetTable assets;
  assets.add(Texture::filled("sheet", 16, 16, 0xFFFFFFFF));
  assets.add(Sprite{"coin", "sheet", {0, 0, 16, 16}});
  auto refusal = [&](const std::string& doc) -> std::string {
    try {
      parse_scene(game_registry(), json::parse(doc), "s.json", &assets);
    } catch (const SceneFileError& e) {
      return e.what();
    }
    return "accepted";
  };
  for (const auto& [component, message] : cases) {
    const std::string doc = R"({"name": "S", "objects": [{"name": "UI", "components": [{"type": "Canvas"}]},
      {"name": "A", "parent": "UI", "components": [)" +
                            component + "]}]}";
    EXPECT_EQ(refusal(doc), message);
  }
  EXPECT_EQ(refusal(R"({"name": "S", "objects": [{"name": "A", "components": [)" + rect("") + "]}]}"),
            at + R"("RectTransform": a rectangle lays out on a canvas: "A" stands under none)");
}

}  // namespace
}  // namespace gv
