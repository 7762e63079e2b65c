#pragma once
// What the player sees, as a picture: the frame's draw list (platform/engine/screen.hpp) turned
// into the marks that to_png (Cairo) and to_svg draw, so both show the same screen.
//
//   const Picture p = screen_picture(game, {.width = 1280, .height = 720, .colliders = true});
//   write_named_file("level.png", to_png(p));
//
// Texts are set in the picture font and broken into lines here, measured by Cairo, so that the
// SVG and the PNG break them alike.
#include <string>

#include "report/picture.hpp"

namespace gv {
struct DrawList;
}

namespace gv::report {

struct ScreenOptions {
  int width = 1280, height = 720;  // pixels
  bool colliders = false;          // the colliders' outlines over the screen
};

Picture screen_picture(const Game& game, const ScreenOptions& options = {});

// The player's view with one object outlined and named (none when the name is empty or the scene
// has no such object): the picture of an expectation in a run report.
Picture outlined_picture(const Game& game, const std::string& object, const ScreenOptions& options = {});

// The picture of a draw list; `game` gives the sprites' pixels and, for the overlay, the colliders.
Picture picture_of(const DrawList& list, const Game& game, const ScreenOptions& options);

}  // namespace gv::report
