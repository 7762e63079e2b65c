// A build names its asset list; the game owns the table; scenes that name an asset the list does
// not hold fail to load with the file, object, component and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/registry.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

class Picture : public Component {
 public:
  AssetRef<Sprite> t2D;
  // A list of references. Each entry is checked on its own, and an error gives its position
  // counted from 0.
  std::vector<AssetRef<Material>> looks;
};

const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Picture>().field("t2D", &Picture::t2D).field("looks", &Picture::looks);
    r.finish();
    return r;
  }();
  return r;
}

// The texture's file is given relative to the folder. The star covers x = 2 to 3 of a 4 x 2 sheet,
// its right half, and "glow" leaves all its settings to their defaults.
const char* kAssets = R"({"textures": {"sheet": {"file": "art/sheet.png"}, "plain": {"width": 2, "height": 2}},
  "sprites": {"star": {"texture": "sheet", "rect": [2, 0, 2, 2]}},
  "materials": {"dust": {"texture": "plain", "colour": [1, 1, 1, 0.5]}, "glow": {}}})";

class BuildAssets : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so each one starts from a complete, loadable
  // build and may spoil its files without affecting the others. Only the scene file is left for
  // the test to write.
  BuildAssets() {
    // The folder must exist first: an ofstream does not create it and would fail without a word.
    std::filesystem::create_directories(folder.path() + "/art");
    write("art/sheet.png", encode_png(Texture::filled("sheet", 4, 2, 0xFF8000FF)));
    write("assets.json", kAssets);
    write("build.json", R"({"name": "game", "assets": "assets.json", "scenes": ["s.json"]})");
  }
  // Replaces the whole file. The stream is a temporary and closes within the statement, so a load
  // that follows sees the full text.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder.path() + "/" + name, std::ios::binary) << text;
  }
  // Takes the fields as the text of a JSON object and wraps them in a scene with one Picture on
  // object "P".
  void scene(const std::string& fields) {
    write("s.json", R"({"name": "S", "objects": [{"name": "P", "components": [{"type": "Picture", "fields": )" +
                        fields + "}]}]}");
  }
  // Gives the message of the failed load, or "loaded" when the build is accepted.
  std::string load_error() { return testing::build_error(registry(), folder.path() + "/build.json"); }
  testing::TempFolder folder;
};

TEST_F(BuildAssets, TheGameOwnsTheBuildsAssetsAndFieldsResolveAgainstThem) {
  scene(R"({"t2D": "star", "looks": ["dust", "glow"]})");
  Game game(registry(), load_build(registry(), folder.path() + "/build.json"), folder.path());
  game.load_scene("S");
  game.step();
  const Picture& p = *game.find("P")->get_component<Picture>();
  const Sprite& star = p.t2D.get(game.assets());
  EXPECT_EQ(star.rect, (PixelRect{2, 0, 2, 2}));
  // texture_of follows the sprite back to its sheet, so the coordinates are the sheet's and not
  // the sprite's: (0, 1) lies outside the star's own rectangle.
  EXPECT_EQ(game.assets().texture_of(star).rgba(0, 1), 0xFF8000FFu);  // decoded from the PNG file
  EXPECT_EQ(p.looks[0].get(game.assets()).colour, (Colour{1, 1, 1, 0.5f}));

  AssetNames used;
  // Each field adds the names it holds to the set, so nothing here needs to know which fields
  // refer to assets.
  for (const FieldDesc& f : p.type().fields) f.assets(p, used);
  // The textures are listed although Picture names none: "sheet" comes in through the star and
  // "plain" through the dust. "glow" shows the defaults, no texture and opaque white.
  EXPECT_EQ(game.assets().describe(used), json::parse(R"({
    "textures": [{"name": "plain", "width": 2, "height": 2, "readable": true},
                 {"name": "sheet", "width": 4, "height": 2, "readable": true}],
    "sprites": [{"name": "star", "texture": "sheet", "rect": [2, 0, 2, 2]}],
    "materials": [{"name": "dust", "texture": "plain", "colour": [1, 1, 1, 0.5]},
                  {"name": "glow", "texture": null, "colour": [1, 1, 1, 1]}]})"));
  // A name the table lacks is described as missing instead of throwing. It takes the first place,
  // ahead of "star".
  used.sprites.insert("gone");
  EXPECT_EQ(game.assets().describe(used)["sprites"][0], json::parse(R"({"name": "gone", "missing": true})"));
}

TEST_F(BuildAssets, ScenesNamingAssetsTheListLacksFailTheBuild) {
  const std::string at = "scene file \"" + folder.path() + "/s.json\", object \"P\", component \"Picture\", ";
  // The last case loads: null and an empty list name no asset, so there is nothing to look up. In
  // the one before it "dust" passes and "star", item 1, is refused because it is a sprite.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"t2D": "moon"})", at + R"(field "t2D": no sprite asset named "moon" in the build's asset list)"},
      {R"({"t2D": "dust"})",
       at + R"(field "t2D": no sprite asset named "dust" in the build's asset list)"},  // a material
      {R"({"looks": ["dust", "star"]})",
       at + R"(field "looks": item 1: no material asset named "star" in the build's asset list)"},
      {R"({"t2D": null, "looks": []})", "loaded"},
  };
  for (const auto& [fields, message] : cases) {
    scene(fields);
    EXPECT_EQ(load_error(), message) << fields;
  }

  scene(R"({"t2D": "star"})");
  // A build may leave out its asset list. It then has no assets, and a scene that names one fails
  // just as it does with a list that lacks it.
  write("build.json", R"({"name": "game", "scenes": ["s.json"]})");
  EXPECT_EQ(load_error(), at + R"(field "t2D": no sprite asset named "star" in the build's asset list)");
  write("build.json", R"({"name": "game", "assets": 3, "scenes": ["s.json"]})");
  EXPECT_EQ(load_error(),
            "scene file \"" + folder.path() + "/build.json\": \"assets\" names the asset list file, found 3");
  write("build.json", R"({"name": "game", "asset": "assets.json", "scenes": ["s.json"]})");
  EXPECT_EQ(load_error(),
            "scene file \"" + folder.path() + "/build.json\": unknown build key \"asset\"; did you mean \"assets\"?");

  // Puts the valid build file back, so the failures from here on come from the asset list and its
  // image. The scene still names "star".
  write("build.json", R"({"name": "game", "assets": "assets.json", "scenes": ["s.json"]})");
  std::filesystem::remove(folder.path() + "/art/sheet.png");
  EXPECT_EQ(load_error(), "asset list \"" + folder.path() +
                              "/assets.json\": texture \"sheet\": cannot open image file \"" + folder.path() +
                              "/art/sheet.png\"");
  write("art/sheet.png", "");
  // Grows the file to one byte over the limit without writing the data. The size has to be checked
  // before decoding, since these contents would otherwise be reported as no PNG image.
  std::filesystem::resize_file(folder.path() + "/art/sheet.png", kMaxInputFileBytes + 1);
  EXPECT_EQ(load_error(), "asset list \"" + folder.path() + "/assets.json\": texture \"sheet\": image file \"" +
                              folder.path() + "/art/sheet.png\" is larger than the 64 MiB such a file may hold");
  write("art/sheet.png", "not a png");
  // Only the start is compared, because the decoder may add its own detail after it.
  EXPECT_EQ(load_error().rfind(
                "asset list \"" + folder.path() + "/assets.json\": texture \"sheet\": \"sheet\" is not a PNG image", 0),
            0u)
      << load_error();
  // The list is valid JSON, but its sprite refers to a texture the list no longer describes.
  write("assets.json", R"({"sprites": {"star": {"texture": "sheet", "rect": [2, 0, 2, 2]}}})");
  EXPECT_EQ(load_error(),
            "asset list \"" + folder.path() +
                "/assets.json\": sprite \"star\" is cut from texture \"sheet\", which is not in the table");
  write("assets.json", "{");
  EXPECT_EQ(load_error().rfind(folder.path() + "/assets.json:1:2: not valid JSON", 0), 0u) << load_error();
}

}  // namespace
}  // namespace gv
