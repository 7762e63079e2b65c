// Scene pictures: where things are drawn, what the SVG says, and that a run gives the same bytes.
#include "report/picture.hpp"

#include <gtest/gtest.h>

#include "game/registry.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/png.hpp"
#include "report/text.hpp"
#include "support/test_game.hpp"
#include "support/xml_check.hpp"

namespace gv::report {
namespace {

using testing::TestGame;

// The pixel of a decoded PNG at screen position p (rows of a texture count from the bottom).
std::uint32_t pixel_at(const Texture& t, Point p) {
  // Screen rows count from the top, so the row is turned round: in a picture 480 high, y 0 reads
  // row 479 and y 479 reads row 0. Fractions are cut off. The point must lie inside the picture,
  // so y may not reach the height.
  return t.rgba(static_cast<std::int32_t>(p.x), t.height - 1 - static_cast<std::int32_t>(p.y));
}

// Pixels are compared with this as whole values, so even a faint mark counts as something drawn.
constexpr std::uint32_t background = picture_background;

TEST(ScenePicture, ThreeObjectsAreDrawnAtTheirPositionsAndNothingBetween) {
  TestGame g({R"({"name": "S", "objects": [
    {"name": "A", "position": [-4, 0, 0], "components": [{"type": "BoxCollider2D"}]},
    {"name": "B", "position": [0, 3, 0], "components": [{"type": "CircleCollider2D", "fields": {"radius": 0.5}}]},
    {"name": "C", "position": [5, -2, 0], "scale": [2, 2, 1], "components": [{"type": "BoxCollider2D"}]}]})"});
  g.start("S");
  const Picture p = draw_scene(g.game());
  // Going through the encoder and back checks the bytes a reader of the file gets, including the
  // order of the rows.
  const Texture png = decode_png(to_png(p), "picture");
  ASSERT_EQ(png.width, p.width);
  ASSERT_EQ(png.height, p.height);
  // The last point lies 0.8 units right of and below the centre of C, near a corner. It checks
  // that C is drawn at its scale of 2 and not merely at the right place.
  for (const auto& [x, y] : {std::pair{-4.0, 0.0}, {0.0, 3.0}, {5.0, -2.0}, {5.8, -2.8}})
    EXPECT_NE(pixel_at(png, p.view.to_pixel(x, y)), background) << "an object at " << x << ", " << y;
  // The first two points lie halfway between A and B and between B and C. The third has the x of A
  // and the y of B.
  for (const auto& [x, y] : {std::pair{-2.0, 1.5}, {2.5, 0.5}, {-4.0, 3.0}})
    EXPECT_EQ(pixel_at(png, p.view.to_pixel(x, y)), background) << "nothing at " << x << ", " << y;
  // A unit is the same number of pixels across and down, and y grows upwards in the world.
  const Point a = p.view.to_pixel(-4, 0), b = p.view.to_pixel(0, 3);
  // A and B are 4 units apart across and 3 up. The second difference is taken as a minus b because
  // pixel rows grow downwards.
  EXPECT_NEAR((b.x - a.x) / 4, (a.y - b.y) / 3, 1e-9);
}

TEST(ScenePicture, ARotatedColliderIsDrawnTurned) {
  TestGame g({R"({"name": "S", "objects": [
    {"name": "Diamond", "rotation": [0, 0, 45], "components": [{"type": "BoxCollider2D", "fields": {"size": [2, 2, 0]}}]},
    {"name": "Far", "position": [4, 0, 0]}]})"});
  g.start("S");
  const Picture p = draw_scene(g.game());
  const Texture png = decode_png(to_png(p), "picture");
  // Turned by 45 degrees, the square reaches 1.41 along the axes and no longer fills its corners.
  EXPECT_NE(pixel_at(png, p.view.to_pixel(1.25, 0)), background);
  EXPECT_NE(pixel_at(png, p.view.to_pixel(0, -1.25)), background);
  EXPECT_EQ(pixel_at(png, p.view.to_pixel(0.85, 0.85)), background);
  // Its corners as the SVG writes them: one lies on the x axis.
  const Point right = p.view.to_pixel(std::sqrt(2.0), 0);
  bool found = false;
  for (const Point& c : p.objects.at(0).marks.at(0).points)
    found = found || (std::abs(c.x - right.x) < 0.01 && std::abs(c.y - right.y) < 0.01);
  EXPECT_TRUE(found);
  // The centre is at (115.94, 116) and each corner lies 67.88 pixels from it, which is 1.414 units
  // at 48 pixels each. The order is bottom, right, top, left. A change to scale, margin or
  // rounding alters this text.
  EXPECT_NE(to_svg(p).find("<polygon points=\"115.94,183.88 183.82,116 115.94,48.12 48.06,116\""), std::string::npos)
      << to_svg(p);
}

TEST(ScenePicture, ACameraShowsItsViewAndNothingOutsideIt) {
  TestGame g({R"({"name": "S", "objects": [
    {"name": "Eye", "position": [10, 0, -10], "components": [{"type": "Camera", "fields": {"orthographic_size": 2, "aspect": 2}}]},
    {"name": "Seen", "position": [10, 0, 0], "components": [{"type": "BoxCollider2D"}]},
    {"name": "Far", "position": [-30, 0, 0], "components": [{"type": "BoxCollider2D"}]}]})"});
  g.start("S");
  const Picture p = draw_scene(g.game());
  // An orthographic size of 2 is half the height, so the view is 4 units high and, at aspect 2, 8
  // wide. Around x 10 that is 6 to 14, at 120 pixels a unit, which puts (6, 2) in the top left
  // corner.
  EXPECT_EQ(p.width, 960);
  EXPECT_EQ(p.height, 480);
  const Point centre = p.view.to_pixel(10, 0), corner = p.view.to_pixel(6, 2);
  EXPECT_DOUBLE_EQ(centre.x, 480);
  EXPECT_DOUBLE_EQ(centre.y, 240);
  EXPECT_DOUBLE_EQ(corner.x, 0);
  EXPECT_DOUBLE_EQ(corner.y, 0);
  const Texture png = decode_png(to_png(p), "picture");
  EXPECT_NE(pixel_at(png, centre), background);
  // Nothing far off the view is drawn: "Far" lies outside the picture.
  EXPECT_LT(p.view.to_pixel(-30, 0).x, 0);
  // A width of zero must be refused while the build is loaded, before a picture could divide by
  // it. Getting past the call is the failure, and the message has to name both the field and the
  // rule.
  try {
    testing::build_of(
        {R"({"name": "S", "objects": [{"name": "Eye", "components": [{"type": "Camera", "fields": {"aspect": 0}}]}]})"});
    ADD_FAILURE() << "a camera of no width loaded";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("aspect"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("must be above 0"), std::string::npos) << e.what();
  }
}

TEST(ScenePicture, SvgHoldsLabelTextsAndNamesAndTellsHowPartsStand) {
  TestGame g({R"({"name": "S", "objects": [
    {"name": "CoinText", "components": [{"type": "Label", "fields": {"text": "220 <coins> & more"}}]},
    {"name": "Odd", "position": [2, 0, 0], "components": [{"type": "Label", "fields": {"text": "a\nb"}}]},
    {"name": "Gate", "position": [0, 2, 0], "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}}]},
    {"name": "Off", "position": [0, -2, 0], "components": [{"type": "BoxCollider2D", "enabled": false}]},
    {"name": "Start", "position": [3, 2, 0], "components": [{"type": "Button", "fields": {"interactable": false}}]},
    {"name": "Hidden", "active": false, "position": [9, 9, 0], "components": [{"type": "Label", "fields": {"text": "hidden"}}]}]})"});
  g.start("S");
  const std::string svg = to_svg(draw_scene(g.game()));
  EXPECT_NE(svg.find(">220 &lt;coins&gt; &amp; more</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find(">a\uFFFDb</text>"), std::string::npos) << "a control character shows as U+FFFD";
  EXPECT_NE(svg.find("<title>CoinText</title>"), std::string::npos);
  // Cuts out the SVG text from an object's name to the end of its group, so that a style found
  // there belongs to this object. An object that was not drawn gives an empty text, which fails
  // the searches below and is just what "Hidden" is expected to give.
  auto group = [&](const std::string& name) {
    const auto at = svg.find("data-name=\"" + name + "\"");
    return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</g>", at) - at);
  };
  EXPECT_NE(group("Gate").find("stroke-dasharray"), std::string::npos) << "a trigger is dashed";
  EXPECT_NE(group("Off").find("stroke-opacity=\"0.35\""), std::string::npos) << "a disabled collider is faded";
  EXPECT_NE(group("Start").find("stroke-dasharray"), std::string::npos) << "a button that cannot be pressed is dashed";
  EXPECT_EQ(group("Hidden"), "") << "inactive objects are left out by default";
  PictureOptions faded;
  faded.show_inactive = true;
  EXPECT_NE(to_svg(draw_scene(g.game(), faded)).find("class=\"object inactive\" data-name=\"Hidden\""),
            std::string::npos);
}

TEST(ScenePicture, OddCharactersInNamesAndTextsGiveWellFormedSvgAndAPng) {
  // As JSON escapes in the scene, and as the scene's name comes out of it.
  const std::pair<std::string, std::string> odd[] = {
      {R"(\uFFFE)", "\xEF\xBF\xBE"},       {R"(\uFFFF)", "\xEF\xBF\xBF"},
      {R"(\uFDD0)", "\xEF\xB7\x90"},       {R"(\uDBFF\uDFFF)", "\xF4\x8F\xBF\xBF"},  // U+10FFFF
      {R"(\u0001\u0085)", "\x01\xC2\x85"},
  };
  for (const auto& [escaped, text] : odd) {
    SCOPED_TRACE(escaped);
    TestGame g({R"({"name": "S)" + escaped + R"(", "objects": [
      {"name": "O)" +
                escaped + R"(", "components": [{"type": "Label", "fields": {"text": "T)" + escaped + R"("}}]}]})"});
    // The scene has to be started by its decoded name, since reading the JSON turns the escapes
    // into the bytes of the second column.
    g.start("S" + text);
    const Picture p = draw_scene(g.game());
    const std::string svg = to_svg(p);
    // XML 1.0 does not allow U+FFFE, U+FFFF or U+0001 even as character references, so escaping is
    // not enough and they must be replaced.
    EXPECT_TRUE(testing::well_formed_xml(svg));
    EXPECT_NE(svg.find(">T\uFFFD"), std::string::npos) << svg;
    std::string png;
    // The same texts are also drawn as pixels, and an odd character must not stop that either.
    EXPECT_NO_THROW(png = to_png(p));
    EXPECT_NO_THROW(decode_png(png, "picture"));
  }
}

TEST(ScenePicture, TheSameRunGivesTheSameBytes) {
  const std::string scene = R"({"name": "S", "objects": [
    {"name": "Hero", "position": [0.1, 0.7, 0], "rotation": [0, 0, 33], "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D"}]},
    {"name": "Floor", "position": [0, -2, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [10, 1, 0]}}]},
    {"name": "Text", "components": [{"type": "Label", "fields": {"text": "é"}}]}]})";
  // Each run builds its own game, so nothing carries over from one to the other. The rigid body
  // keeps the physics at work during the 30 frames, and any drift between runs would show in the
  // bytes.
  auto run = [&] {
    TestGame g({scene});
    g.start("S");
    g.frames(30);
    const Picture p = draw_scene(g.game());
    return std::pair{to_svg(p), to_png(p)};
  };
  const auto first = run(), second = run();
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

TEST(ScenePicture, PrintableKeepsUtf8AndReplacesTheRest) {
  EXPECT_EQ(printable("Level1"), "Level1");
  EXPECT_EQ(printable("caf\xC3\xA9"), "caf\xC3\xA9");
  // Bytes that are not valid UTF-8 are replaced one by one, so the three bytes of the encoded
  // surrogate give three marks. The noncharacters are valid sequences and get one mark each: ten
  // bytes, three marks.
  EXPECT_EQ(printable("\xC3"), "\uFFFD");                                                  // cut short
  EXPECT_EQ(printable("\xC0\xAF"), "\uFFFD\uFFFD");                                        // overlong
  EXPECT_EQ(printable("\xED\xA0\x80"), "\uFFFD\uFFFD\uFFFD");                              // a surrogate
  EXPECT_EQ(printable("\xEF\xBF\xBE\xF4\x8F\xBF\xBF\xEF\xB7\x90"), "\uFFFD\uFFFD\uFFFD");  // noncharacters
  // The limit counts the kept characters only; the ellipsis comes on top of it.
  EXPECT_EQ(printable("abcdef", 3), "abc\u2026");
}

}  // namespace
}  // namespace gv::report
