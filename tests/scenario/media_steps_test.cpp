// The phone, particle and transform expectations: what each reports when it does not hold, and
// which malformed forms are refused before anything runs.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// The rotation of -180 about x is read back as 0, 180, 180, which the rotation cases rely on. Far
// lies beyond the 64-bit integer range of about 9.2e18 on two axes.
const char* kScene = R"({"name": "Lab", "objects": [
  {"name": "Ambience", "position": [1, 2, 3], "rotation": [-180, 0, 0], "components": [
    {"type": "ParticleSystem", "fields": {"main": {"max_particles": 38, "start_size": [0.5, 1]}}},
    {"type": "ParticleSystemRenderer", "fields": {"max_particle_size": 0.03}},
    {"type": "Rateus"}, {"type": "Save_image", "fields": {"t2D": "pic"}}]},
  {"name": "Far", "position": [-1e19, 5, 1e20]}
]})";

// The textures differ by one step of alpha, 255 against 254, so a comparison that ignored alpha
// would miss it. The sprite covers one pixel of "a", yet the saved picture is expected to match
// the whole 2 by 1 texture.
const char* kAssets = R"({"textures": {"a": {"width": 2, "height": 1, "fill": [10, 20, 30, 255]},
                                       "b": {"width": 2, "height": 1, "fill": [10, 20, 30, 254]}},
                          "sprites": {"pic": {"texture": "a", "rect": [1, 0, 1, 1]}}})";

struct Case {
  const char* steps;  // after one frame, calls of Rateus.Rate and Save_image.saveimage0, and another frame
  int code;
  const char* report;  // a part of the error output
};

TEST(MediaSteps, HoldWhenTheGameAgreesAndReportWhatTheyFound) {
  testing::TempFolder folder;
  std::ofstream(folder.path() + "/build.json") << R"({"name": "lab", "assets": "assets.json", "scenes": ["lab.json"]})";
  std::ofstream(folder.path() + "/assets.json") << kAssets;
  std::ofstream(folder.path() + "/lab.json") << kScene;
  // Hand-offs are matched on the keys given, but the lists must be equally long and a url must
  // match in full. Rotations are compared angle by angle, allowing whole turns: 0, -180, 180
  // holds, but 180, 0, 0 does not, though it turns the object the same way. Far's 1e20 is held as
  // about 1.00000002e20, off by 2e12 and within the tolerance of 1e13. Picture names are checked
  // before the texture: a wrong name with the unknown texture "c" gives 1, the right name gives 2.
  // A folder that does not exist is found as null, which differs from an empty list.
  const Case cases[] = {
      {R"({"do": "expect_phone", "hand_offs": [{"frame": 2, "kind": "open_url", "url": "market://details?id=com.Korvel.GlintVale"}]})",
       0, ""},
      {R"({"do": "expect_phone", "hand_offs": [{"kind": "open_url"}, {"kind": "open_url"}]})", 1,
       "expected: [{\"kind\":\"open_url\"},{\"kind\":\"open_url\"}]\n  found:    [{\"frame\":2"},
      {R"({"do": "expect_phone", "hand_offs": [{"url": "market://details"}]})", 1, "hand-offs to the phone"},
      {R"({"do": "expect_phone", "hand_offs": [3]})", 2, "\"hand_offs\" must be a list of objects, found 3 in it"},
      {R"({"do": "expect_phone"})", 2, "missing \"hand_offs\""},
      {R"({"do": "expect_particles", "object": "Ambience", "system": {"main": {"max_particles": 38, "start_size": [0.5, 1]}},
           "renderer": {"max_particle_size": 0.03}})",
       0, ""},
      {R"({"do": "expect_particles", "object": "Ambience", "system": {"main": {"start_size": 0.5}}})", 1,
       "particle system of \"Ambience\""},
      {R"({"do": "expect_particles", "object": "Ambience", "renderer": {"max_particle_size": 0.031}})", 1,
       "particle renderer of \"Ambience\""},
      {R"({"do": "expect_particles", "object": "Ambience"})", 2, "give \"system\" and/or \"renderer\""},
      {R"({"do": "expect_transform", "object": "Ambience", "position": [1, 2, 3], "rotation": [0, 180, 180]})", 0, ""},
      {R"({"do": "expect_transform", "object": "Ambience", "rotation": [0, -180, 180]})", 0, ""},
      {R"({"do": "expect_transform", "object": "Ambience", "position": [1, 2, 3.01]})", 1,
       "what:     world position of \"Ambience\"\n  expected: [1,2,3.01]\n  found:    [1,2,3]"},
      {R"({"do": "expect_transform", "object": "Ambience", "rotation": [180, 0, 0]})", 1,
       "world rotation of \"Ambience\""},
      {R"({"do": "expect_transform", "object": "Ambience", "position": [1, 2]})", 2,
       "\"position\" must be three numbers"},
      // Beyond any 64-bit integer: compared and shown as the numbers they are.
      {R"({"do": "expect_transform", "object": "Far", "position": [-1e19, 5, 1e20], "tolerance": 1e13})", 0, ""},
      {R"({"do": "expect_transform", "object": "Far", "position": [-2e19, 5, 1e20], "tolerance": 1e13})", 1,
       "  found:    [-9.999999980506448e+18,5,1.0000000200408773e+20]"},
      {R"({"do": "expect_pictures", "folder": "/Star1", "names": ["20250101000000033.png"], "texture": "a"})", 0, ""},
      {R"({"do": "expect_pictures", "folder": "/Star1", "names": ["20250101000000033.png"], "texture": "b"})", 1,
       "what:     picture \"/Star1/20250101000000033.png\"\n  expected: the pixels of texture \"b\" (2 by 1)\n"
       "  found:    pixel (0, 0) is 0a141eff"},
      {R"({"do": "expect_pictures", "folder": "/Star2", "names": []})", 1, "expected: []\n  found:    null"},
      {R"({"do": "expect_pictures", "folder": "/Star1", "names": ["x.png"], "texture": "c"})", 1,
       "found:    [\"20250101000000033.png\"]"},
      {R"({"do": "expect_pictures", "folder": "/Star1", "names": ["20250101000000033.png"], "texture": "c"})", 2,
       "the build has no texture named \"c\""},
      {R"({"do": "expect_pictures", "folder": "Star1", "names": []})", 2, "\"folder\" must begin with \"/\""},
      {R"({"do": "expect_cursor", "visible": true, "lock": "none"})", 0, ""},
      {R"({"do": "expect_cursor", "lock": "locked"})", 1,
       "what:     cursor lock\n  expected: \"locked\"\n  found:    \"none\""},
      {R"({"do": "expect_cursor", "lock": "hidden"})", 2, "\"lock\" must be \"none\", \"locked\" or \"confined\""},
      {R"({"do": "screen", "dpi": 0})", 2, "\"dpi\" must be a number above 0"},
  };
  for (const Case& c : cases) {
    const std::string path = folder.path() + "/s.json";
    // Both calls fall between the first and second frame, so the hand-off is reported at frame 2.
    // The fixed local time makes the picture's file name repeatable, as its first fourteen digits
    // are that time. The file is overwritten for each case and closed at the end of the statement,
    // before the run reads it.
    std::ofstream(path) << R"({"build": "build.json", "scene": "Lab", "local_time": "2025-01-01 00:00:00", "steps": [
      {"do": "frames", "count": 1},
      {"do": "call", "object": "Ambience", "component": "Rateus", "routine": "Rate"},
      {"do": "call", "object": "Ambience", "component": "Save_image", "routine": "saveimage0"},
      {"do": "frames", "count": 1},
      )" << c.steps << "]}";
    scenario::Options o;
    o.scenario = path;
    o.data = folder.path() + "/data";
    std::ostringstream out, err;
    EXPECT_EQ(scenario::run(game_registry(), o, out, err), c.code) << c.steps << "\n" << err.str();
    // An empty report is found in any text, so for the rows with code 0 the exit code is the real
    // check.
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.steps << "\n" << err.str();
  }
}

}  // namespace
}  // namespace gv
