// Saved pictures: the whole texture as PNG, in its folder, named by the local clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/png.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Runs the routines that write a sprite's texture to disk and decodes the resulting PNG files to
// compare pixels. The fixture registers a small sheet and a sprite cut from it, starts the scene
// and then holds the clock at a fixed time, which makes the file names predictable. A save takes
// the texture from the game's assets and the name from that clock, so tests change either one
// between calls.
const char* kScene = R"({"name": "Gallery", "objects": [
  {"name": "Camera", "components": [{"type": "Save_image", "fields": {"t2D": "star"}}]},
  {"name": "Blank", "components": [{"type": "Save_image"}]}
]})";

// A 4 by 2 sheet of distinct pixels, and a star cut from one pixel of it.
struct Gallery : ::testing::Test {
  TestGame g{{kScene}};
  Texture sheet = Texture::filled("sheet", 4, 2, 0);
  void SetUp() override {
    for (std::int32_t y = 0; y < 2; ++y)
      for (std::int32_t x = 0; x < 4; ++x)
        sheet.set_rgba(x, y, 0x10203000u + static_cast<std::uint32_t>(y * 4 + x) * 0x01010101u + 0xffu);
    g.game().assets().add(sheet);
    g.game().assets().add(Sprite{"star", "sheet", {1, 0, 1, 1}});
    g.start("Gallery");
    at("2024-03-05 14:07:09.042");
  }
  void at(const char* time) { g.game().clock().set(LocalTime::parse(time), /*advancing=*/false); }
  void save(const char* routine) { g.call("Camera", "Save_image", routine); }
  Texture picture(const std::string& name) { return decode_png(g.file(name), name); }
};

TEST_F(Gallery, SavesTheWholeSheetNamedByTheLocalTime) {
  save("saveimage0");
  // Comparing the whole set also catches a stray extra file. The name is year, month, day, hour,
  // minute, second and milliseconds run together.
  EXPECT_EQ(testing::files_in(g.folder() + "/Star1"), (std::set<std::string>{"/20240305140709042.png"}));
  const Texture p = picture("/Star1/20240305140709042.png");
  EXPECT_EQ(p.width, 4);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(p.pixels, sheet.pixels);  // the whole sheet, not the star's one pixel
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Image is been saved."});

  at("2024-03-05 14:07:09.043");
  save("saveimage0");
  EXPECT_EQ(testing::files_in(g.folder() + "/Star1"),
            (std::set<std::string>{"/20240305140709042.png", "/20240305140709043.png"}));
}

TEST_F(Gallery, StarTwoTakesBothOtherRoutinesAndOneMillisecondHoldsOneName) {
  // A year of 7 shows the zero padding: 0007, 01, 02, 03, 04, 05, 006.
  at("0007-01-02 03:04:05.006");
  save("saveimage1");
  sheet.set_rgba(0, 0, 0xffffffffu);
  // Registers the changed sheet under its old name; the white first pixel then proves which save
  // the file holds.
  g.game().assets().add(sheet);
  save("saveimage2");  // the clock is held: the same name, replaced
  EXPECT_EQ(testing::files_in(g.folder() + "/Star2"), (std::set<std::string>{"/00070102030405006.png"}));
  EXPECT_EQ(picture("/Star2/00070102030405006.png").rgba(0, 0), 0xffffffffu);
  EXPECT_FALSE(g.data().folder_exists(g.folder() + "/Star1"));
}

// A picture of an earlier run on a clock that came back to its millisecond is kept.
TEST_F(Gallery, APictureThisRunDidNotWriteIsNeverReplaced) {
  std::filesystem::create_directory(g.folder() + "/Star1");
  g.put_file("/Star1/20240305140709042.png", "an earlier run's picture");
  save("saveimage0");
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{
                               "error: Save_image on 'Camera', saveimage0: picture \"/Star1/20240305140709042.png\" "
                               "not saved: a file of that name is there from before this run"});
  EXPECT_EQ(g.file("/Star1/20240305140709042.png"), "an earlier run's picture");
}

TEST_F(Gallery, WhatCannotBeSavedEndsWithoutTheLogLine) {
  // A plain file occupies the folder's path, so the folder cannot be made and the first save
  // fails.
  g.put_file("/Star1", "a file where the folder goes");
  save("saveimage0");
  sheet.readable = false;
  g.game().assets().add(sheet);
  save("saveimage1");
  g.call("Blank", "Save_image", "saveimage1");
  const auto lines = g.new_lines();
  // Three calls and three lines, all errors, leave no room for a success line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("error: Save_image on 'Camera', saveimage0: ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("error: Save_image on 'Camera', saveimage1: ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "error: Save_image on 'Blank', saveimage1: Save_image.t2D is not set");
  EXPECT_FALSE(g.data().folder_exists(g.folder() + "/Star2"));  // encoding comes first
  EXPECT_EQ(g.file("/Star1"), "a file where the folder goes");
}

}  // namespace
}  // namespace gv
