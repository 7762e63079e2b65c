// Textures, sprites and materials as named assets, sprite fields in scene files, and PNG
// encoding checked with libpng's own reader.
#include "platform/engine/assets.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/registry.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// 3 x 2 pixels, each different, with transparent and half-transparent ones:
//   top row (y = 1):    red    green  blue
//   bottom row (y = 0): white  clear  half grey
Texture sheet() {
  // Colours are packed as 0xRRGGBBAA, so opaque red is 0xFF0000FF, and y counts up from the
  // bottom. Because the pixels all differ, a flipped row, a swapped column or a reordered channel
  // changes the result of a comparison.
  Texture t = Texture::filled("sheet", 3, 2, 0);
  t.set_rgba(0, 1, 0xFF0000FF);
  t.set_rgba(1, 1, 0x00FF00FF);
  t.set_rgba(2, 1, 0x0000FFFF);
  t.set_rgba(0, 0, 0xFFFFFFFF);
  // The alpha is 0 but the colour beneath it is not, so an encoder that multiplied by alpha or
  // blanked clear pixels would be caught.
  t.set_rgba(1, 0, 0x12345600);
  t.set_rgba(2, 0, 0x80808080);
  return t;
}

struct Decoded {
  png_uint_32 width = 0, height = 0;
  std::vector<std::uint32_t> rows;  // top row first, as the file stores them
};

// libpng's reader, straight: nothing of ours between the bytes and the pixels.
Decoded read_with_libpng(const std::string& bytes) {
  png_image image;
  // libpng's simplified reader needs the struct zeroed and the version set before the first call.
  // On failure it leaves its reason in message.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw std::runtime_error(image.message);
  // The format must be chosen before PNG_IMAGE_SIZE is used, as the macro works out the buffer
  // size from it. RGBA takes four bytes a pixel, so the 3 x 2 sheet needs 24.
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for rows packed without gaps, which lets the loop below walk the buffer
  // as one run of pixels.
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) throw std::runtime_error(image.message);
  Decoded d{image.width, image.height, {}};
  // Four bytes in file order become one 0xRRGGBBAA value, the form set_rgba takes: FF 00 00 FF
  // gives 0xFF0000FF. Each byte is widened to 32 bits first, so that shifting by 24 cannot
  // overflow a signed int.
  for (std::size_t i = 0; i < buffer.size(); i += 4)
    d.rows.push_back(std::uint32_t{buffer[i]} << 24 | std::uint32_t{buffer[i + 1]} << 16 |
                     std::uint32_t{buffer[i + 2]} << 8 | buffer[i + 3]);
  return d;
}

TEST(Png, EncodesTheWholeTextureTopRowFirstWithAlphaIntact) {
  const std::string bytes = encode_png(sheet());
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const Decoded d = read_with_libpng(bytes);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  // The y = 1 row comes first and the y = 0 row second, the reverse of the texture's own order.
  // The clear pixel keeps its colour, 0x12345600.
  EXPECT_EQ(d.rows,
            (std::vector<std::uint32_t>{0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF, 0x12345600, 0x80808080}));
}

TEST(Png, EncodesARegionAndRoundTripsThroughDecoding) {
  const Texture t = sheet();
  // A region is x, y, width, height with y measured from the bottom. This one is the column x = 2
  // over both rows, read from the top: blue, then half grey.
  const Decoded right_column = read_with_libpng(encode_png(t, {2, 0, 1, 2}));
  EXPECT_EQ(right_column.width, 1u);
  EXPECT_EQ(right_column.rows, (std::vector<std::uint32_t>{0x0000FFFF, 0x80808080}));
  // Two pixels starting at x = 1 in the row y = 1, which is the top one: green, then blue.
  const Decoded top_right = read_with_libpng(encode_png(t, {1, 1, 2, 1}));
  EXPECT_EQ(top_right.rows, (std::vector<std::uint32_t>{0x00FF00FF, 0x0000FFFF}));

  const Texture back = decode_png(encode_png(t), "back");
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, t.pixels);  // same bottom-first layout
  EXPECT_TRUE(back.readable);

  // Bigger than a row of zlib's window, with noise, to exercise real compression.
  Texture big = Texture::filled("big", 300, 200, 0);
  std::uint32_t seed = 12345;
  // The assignment inside the call both advances the generator and passes on its new value.
  // Unsigned arithmetic wraps modulo 2 to the 32nd, and the fixed seed gives the same noise on
  // each run.
  for (std::int32_t y = 0; y < 200; ++y)
    for (std::int32_t x = 0; x < 300; ++x) big.set_rgba(x, y, seed = seed * 1664525u + 1013904223u);
  EXPECT_EQ(decode_png(encode_png(big), "big").pixels, big.pixels);
}

TEST(Png, RefusesUnreadableTexturesBadRegionsAndBadBytes) {
  Texture locked = sheet();
  locked.readable = false;
  // Runs a call and returns the text of its PngError, or "no error" if it finishes. An exception
  // of another type is not caught here and fails the test, so these checks also pin the type.
  auto message = [](auto&& f) {
    try {
      f();
    } catch (const PngError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { encode_png(locked); }), "texture \"sheet\" is not readable");
  // Columns 2 and 3 are asked for, but the sheet is 3 wide and its last column is 2.
  EXPECT_EQ(message([&] { encode_png(sheet(), {2, 1, 2, 1}); }), "region (2, 1, 2, 1) is outside texture \"sheet\"");
  EXPECT_EQ(message([&] { encode_png(sheet(), {-1, 0, 1, 1}); }), "region (-1, 0, 1, 1) is outside texture \"sheet\"");
  // A region without area gets its own message, although its corner lies inside the texture.
  EXPECT_EQ(message([&] { encode_png(sheet(), {0, 0, 0, 1}); }), "empty region (0, 0, 0, 1) of texture \"sheet\"");
  // x + width does not fit in 32 signed bits here. A bounds check that added them in that type
  // could wrap to a negative number and let the region through.
  EXPECT_EQ(message([&] {
              encode_png(sheet(), {2147483647, 0, 2, 1});
            }),
            "region (2147483647, 0, 2, 1) is outside texture \"sheet\"");
  Texture short_pixels = sheet();
  // The width and height still say 3 x 2, so the pixel data no longer match them. The encoder has
  // to compare the two before it reads any rows.
  short_pixels.pixels.resize(8);
  EXPECT_NE(message([&] { encode_png(short_pixels); }).find("bytes of pixels"), std::string::npos);

  EXPECT_NE(message([] { decode_png("not a png", "junk.png"); }).find("\"junk.png\" is not a PNG image"),
            std::string::npos);
  std::string cut = encode_png(sheet());
  // Half the file still holds the whole eight-byte signature, so the failure has to come from
  // reading what follows it. Only the error type is fixed here, not its wording.
  cut.resize(cut.size() / 2);
  EXPECT_NE(message([&] { decode_png(cut, "cut.png"); }), "no error");
}

TEST(AssetTable, FindsAssetsByKindAndNameAndChecksSprites) {
  AssetTable assets;
  assets.add(sheet());
  // The texture has to be in the table before a sprite cut from it, because add checks the
  // sprite's rectangle against it. Columns 1 and 2 over both rows just fit the 3 x 2 sheet.
  assets.add(Sprite{"star", "sheet", {1, 0, 2, 2}});
  assets.add(Material{"dust", "sheet", {1, 1, 1, 0.5f}});
  EXPECT_EQ(assets.texture_of(assets.get<Sprite>("star")).width, 3);
  EXPECT_EQ(assets.get<Material>("dust").colour.a, 0.5f);
  EXPECT_EQ(assets.find<Texture>("star"), nullptr);  // a sprite's name is not a texture's
  try {
    assets.get<Sprite>("moon");
    ADD_FAILURE();
  } catch (const MissingAsset& e) {
    EXPECT_STREQ(e.what(), "no sprite asset named \"moon\"");
  }
  // Starting at x = 1 with a width of 3 ends at 4, one past the sheet's width.
  EXPECT_THROW(assets.add(Sprite{"wide", "sheet", {1, 0, 3, 1}}), AssetError);
  EXPECT_THROW(assets.add(Sprite{"lost", "nowhere", {0, 0, 1, 1}}), AssetError);
  Texture odd = sheet();
  odd.pixels.pop_back();
  EXPECT_THROW(assets.add(odd), AssetError);
  EXPECT_THROW(Texture::filled("huge", 100000, 1, 0), AssetError);
  // Valid columns are 0 to 2, so x = 3 is the first one outside.
  EXPECT_THROW(sheet().rgba(3, 0), AssetError);
}

TEST(AssetTable, LoadsFromADescriptionWithPngFiles) {
  testing::TempFolder folder;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // table reads it. Binary mode keeps the PNG bytes from being altered on platforms that translate
  // line ends.
  std::ofstream(folder.path() + "/sheet.png", std::ios::binary) << encode_png(sheet());
  const json doc = json::parse(R"({
    "textures": {"sheet": {"file": "sheet.png", "readable": false}, "plain": {"width": 4, "height": 2, "fill": [0, 0, 255, 128]}},
    "sprites": {"star": {"texture": "sheet", "rect": [1, 0, 2, 2]}},
    "materials": {"dust": {"texture": "plain", "colour": [1, 0.5, 0, 1]}, "bare": {}}})");
  // File names in the description are looked up under the folder passed here.
  const AssetTable assets = AssetTable::from_json(doc, folder.path());
  const Texture& s = assets.get<Texture>("sheet");
  // A texture marked unreadable is still decoded in full. The flag makes encode_png refuse it but
  // does not hide its pixels from this comparison.
  EXPECT_FALSE(s.readable);
  EXPECT_EQ(s.pixels, sheet().pixels);
  // The four fill bytes are red, green, blue and alpha: 0, 0, 255, 128 packs to 0x0000FF80.
  EXPECT_EQ(assets.get<Texture>("plain").rgba(3, 1), 0x0000FF80u);
  EXPECT_EQ(assets.get<Sprite>("star").rect, (PixelRect{1, 0, 2, 2}));
  EXPECT_EQ(assets.get<Material>("dust").colour, (Colour{1, 0.5f, 0, 1}));
  // A material may leave out everything. Its texture name is then empty, which stands for no
  // texture.
  EXPECT_EQ(assets.get<Material>("bare").texture, "");

  // Each description breaks one rule, and the text beside it is how the error must begin. The
  // start names the asset at fault, so a reader of the message can find it in the list.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"textures": {"t": {"file": "none.png"}}})", "texture \"t\": cannot open"},
      {R"({"textures": {"t": {"width": 2}}})", "texture \"t\": missing \"height\""},
      {R"({"textures": {"t": {"width": 2, "height": 2, "fill": [0, 0, 0]}}})",
       "texture \"t\": \"fill\" must be four bytes"},
      {R"({"textures": {"t": {"width": 0, "height": 2}}})", "texture \"t\" cannot be 0 x 2 pixels"},
      {R"({"textures": {"t": {"width": 2, "height": 2, "file": "x.png"}}})",
       "texture \"t\": a texture comes from a file"},
      {R"({"textures": {"t": {"width": 2, "height": 2, "colour": 1}}})", "texture \"t\": unknown key \"colour\""},
      {R"({"sprites": {"s": {"texture": "t", "rect": [0, 0, 1, 1]}}})", "sprite \"s\" is cut from texture \"t\""},
      {R"({"textures": {"t": {"width": 2, "height": 2}}, "sprites": {"s": {"texture": "t", "rect": [0, 0, 1]}}})",
       "sprite \"s\": \"rect\" must be [x, y, width, height]"},
      {R"({"textures": {"t": {"width": 2, "height": 2}}, "sprites": {"s": {"texture": "t", "rect": [1, 1, 2, 2]}}})",
       "sprite \"s\" lies outside texture \"t\""},
      {R"({"materials": {"m": {"texture": "none"}}})", "material \"m\": no texture named \"none\""},
      {R"({"materials": {"m": {"colour": [2, 0, 0, 1]}}})", "material \"m\": \"colour\": expected a colour"},
      {R"({"sounds": {}})", "assets: unknown key \"sounds\""},
      {R"([])", "assets: a JSON object"},
  };
  std::ofstream(folder.path() + "/x.png") << "not a png";
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    try {
      AssetTable::from_json(json::parse(text), folder.path());
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      // rfind with position 0 can match only at the very start, so this tests for a prefix. The
      // rest of the message, such as a path in the temporary folder, is left open.
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
  try {
    AssetTable::from_json(json::parse(R"({"textures": {"t": {"file": "x.png"}}})"), folder.path());
    ADD_FAILURE();
  } catch (const AssetError& e) {
    // The name appears twice: once from the table, which says which asset failed, and once from
    // the decoder, which is given the texture's name and not the file's.
    EXPECT_NE(std::string(e.what()).find("texture \"t\": \"t\" is not a PNG image"), std::string::npos) << e.what();
  }
}

// A component that saves the texture its sprite is cut from.
class Saver : public Component {
 public:
  // The reference holds a name and is resolved against a table at each use, so it can be read with
  // name() before any table is at hand.
  AssetRef<Sprite> t2D;
  AssetRef<Material> look;
  // Not owned. The test sets it after the scene has started and before Save runs, since Save
  // dereferences it without a check.
  const AssetTable* assets = nullptr;  // what the game will hand out
  std::string saved;
  // Resolves the sprite's name, then the texture that sprite is cut from, and encodes that texture
  // without a region. If any step throws, the assignment does not happen and saved keeps its old
  // value.
  void Save() { saved = encode_png(assets->texture_of(t2D.get(*assets))); }
};

const Registry& registry() {
  // Built on first use and kept until the program ends, so games and scenes may refer to it
  // freely. Types are added before finish is called.
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    // The names given here are the ones scene files use for the fields, and the one g.call uses to
    // run the routine.
    r.add<Saver>().field("t2D", &Saver::t2D).field("look", &Saver::look).routine("Save", &Saver::Save);
    r.finish();
    return r;
  }();
  return r;
}

TEST(AssetFields, NameAssetsInSceneFilesAndFailClearlyWhenUnset) {
  TestGame g({R"({"name": "S", "objects": [
    {"name": "Full", "components": [{"type": "Saver", "fields": {"t2D": "star", "look": "dust"}}]},
    {"name": "Empty", "components": [{"type": "Saver", "fields": {"t2D": null}}]},
    {"name": "Locked", "components": [{"type": "Saver", "fields": {"t2D": "locked star"}}]}]})"},
             registry());
  AssetTable assets;
  assets.add(sheet());
  Texture locked = sheet();
  locked.name = "locked";
  locked.readable = false;
  assets.add(locked);
  // One pixel of a 3 x 2 sheet, so the size of the saved image tells whether the sprite or its
  // whole texture was encoded.
  assets.add(Sprite{"star", "sheet", {1, 1, 1, 1}});
  assets.add(Sprite{"locked star", "locked", {0, 0, 1, 1}});
  g.start("S");
  for (const char* o : {"Full", "Empty", "Locked"}) g.component<Saver>(o).assets = &assets;

  auto& full = g.component<Saver>("Full");
  EXPECT_EQ(full.t2D.name(), "star");
  EXPECT_EQ(full.look.name(), "dust");
  // Drops the lines logged while starting, so that the next check sees only what Save logs.
  g.new_lines();
  g.call("Full", "Saver", "Save");
  // The whole sheet is saved, not only the sprite's pixel.
  EXPECT_EQ(read_with_libpng(full.saved).width, 3u);
  EXPECT_EQ(read_with_libpng(full.saved).height, 2u);
  EXPECT_TRUE(g.new_lines().empty());

  g.call("Empty", "Saver", "Save");
  // The exception from the unset reference does not leave the call. It ends up as a log line that
  // names the component, object, routine and field, and the game can go on to the next call.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"error: Saver on 'Empty', Save: Saver.t2D is not set"}));
  g.call("Locked", "Saver", "Save");
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"error: Saver on 'Locked', Save: texture \"locked\" is not readable"}));
  EXPECT_TRUE(g.component<Saver>("Locked").saved.empty());

  // A value of the wrong type is refused while the scene is parsed, before a component exists.
  const char* wrong =
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Saver", "fields": {"t2D": 3}}]}]})";
  try {
    parse_scene(registry(), json::parse(wrong), "s.json");
    ADD_FAILURE();
  } catch (const SceneFileError& e) {
    EXPECT_STREQ(
        e.what(),
        "scene file \"s.json\", object \"A\", component \"Saver\", field \"t2D\": expected the name of a sprite "
        "asset or null, found 3");
  }
  // The kind follows from the type argument of AssetRef, not from anything said at registration.
  EXPECT_EQ(registry().find("Saver")->field("t2D")->kind, "sprite");
  EXPECT_EQ(registry().find("Saver")->field("look")->kind, "material");
}

}  // namespace
}  // namespace gv
