#pragma once
// A picture of a running scene: every active object at its world position and rotation, in the view
// of the first live `Camera`, or fitted to the extent of what is drawn when there is none. One list of marks in pixel
// space is made from the game; the SVG and the PNG are both drawn from it, so the two show the same picture.
//
//   const Picture p = draw_scene(game);
//   write_named_file("level.svg", to_svg(p));
//   write_named_file("level.png", to_png(p));   // Cairo, with its text
//
// What is drawn for an object: the first sprite a field of its components names (one world unit
// square), otherwise the outlines of its colliders (a trigger dashed, a solid one full, a
// disabled one faded); a button as a box showing whether it is pressable; a label's text; and a
// small dot for an object with none of these. Inactive objects are left out, or faded.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace gv {
class Game;
struct Sprite;
class AssetTable;
}  // namespace gv

namespace gv::report {

struct PictureOptions {
  bool show_inactive = false;  // draw inactive objects faded instead of leaving them out
  double width = 960;          // the largest picture: the scene's extent is fitted into it
  double height = 640;
  double most_pixels_per_unit = 48;
  // Objects past this many (in creation order) are left out and counted in Picture::left_out.
  std::size_t most_objects = static_cast<std::size_t>(-1);
};

struct Point {
  double x = 0, y = 0;
};

// Pixel space: origin top left, y down, as both SVG and Cairo have it.
struct View {
  double min_x = 0, max_y = 0;  // world corner at pixel (pad_x, pad_y)
  double pixels_per_unit = 1;
  double pad_x = 0, pad_y = 0;
  Point to_pixel(double world_x, double world_y) const {
    return {pad_x + (world_x - min_x) * pixels_per_unit, pad_y + (max_y - world_y) * pixels_per_unit};
  }
};

// A colour as 0xRRGGBBAA.
using Rgba = std::uint32_t;

struct Mark {
  enum class Shape { polygon, circle, sprite, text };
  Shape shape = Shape::polygon;
  std::vector<Point> points;                // polygon: corners
  Point at;                                 // circle: centre; text: middle of the baseline; sprite: centre
  double radius = 0;                        // circle
  double width = 0, height = 0, angle = 0;  // sprite: size in pixels, clockwise degrees on screen
  std::string text;                         // text: what it says (valid UTF-8); sprite: the sprite's name
  Rgba stroke = 0, fill = 0;
  bool dashed = false;
  double opacity = 1;
  double font_size = 12;
};

struct ObjectMarks {
  std::string name;
  bool active = true;
  std::vector<Mark> marks;
};

// A sprite's pixels, top row first, RGBA, and the same as a PNG file.
struct SpriteImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::string png;
};

struct Picture {
  int width = 0, height = 0;  // pixels
  View view;
  std::string scene;
  std::uint64_t frame = 0;
  std::vector<ObjectMarks> objects;            // in creation order, so later ones lie on top
  std::map<std::string, SpriteImage> sprites;  // by name, those the marks show
  std::size_t left_out = 0;                    // objects past PictureOptions::most_objects
};

Picture draw_scene(const Game& game, const PictureOptions& options = {});

// The outlines of the live colliders in a view, one entry per object that has any.
std::vector<ObjectMarks> collider_marks(const Game& game, const View& view);

// A sprite's pixels as a picture holds them.
SpriteImage sprite_image(const Sprite& sprite, const AssetTable& assets);

// Vector picture, text selectable, each object a group titled with its name (shown on hover).
// The same picture gives the same bytes.
std::string to_svg(const Picture& picture);
// PNG file drawn with Cairo.
std::string to_png(const Picture& picture);

// Held around every use of Cairo (drawing, measuring text): report pages are drawn on several
// threads at once, and Cairo's shared font caches and the font libraries below them are not safe
// to enter from two threads. Not recursive: to_png takes it itself.
std::mutex& cairo_mutex();

// A text as a picture shows it: valid UTF-8, control characters as U+FFFD, cut after `most`
// characters with an ellipsis.
std::string printable(const std::string& text, std::size_t most = 60);

}  // namespace gv::report
