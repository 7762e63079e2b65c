/*
 * Turns a frame's draw list into a Picture of polygon, sprite and text marks, in pixels with y
 * growing downward. outlined_picture builds on screen_picture, which builds on picture_of; that
 * one walks the items in draw order, sending texts to add_text and sprites to sprite_variant.
 * Sprite pixels go into the picture's own map, and a sprite mark holds only the key. One Measure
 * serves the texts of a picture and keeps the Cairo lock until picture_of returns. Collider and
 * object outlines are appended last, so they lie over the screen.
 */
#include "report/screen_picture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/engine/game.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/screen.hpp"
#include "report/picture_font.hpp"
#include "report/text.hpp"

namespace gv::report {

namespace {

// Adding 0.0 turns a negative zero into plain zero: -0.001 rounds to -0.0, which could otherwise
// be written out as "-0".
double two_places(double v) { return std::round(v * 100) / 100 + 0.0; }

// Packs red into the highest byte and alpha into the lowest. Channels are clamped before scaling,
// so an overbright one cannot spill into its neighbour; 0.5 becomes 127.5, rounded to 128 (0x80).
Rgba rgba(Colour c) {
  auto byte = [](float v) { return static_cast<Rgba>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | byte(c.a);
}

Mark box_mark(const ScreenBox& b, Rgba fill) {
  Mark m;
  m.shape = Mark::Shape::polygon;
  m.fill = fill;
  // The corners go round the box from the top left, so that joining them in order gives its
  // outline and not a crossed shape.
  for (const auto& [x, y] :
       {std::pair{b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}})
    m.points.push_back({two_places(x), two_places(y)});
  return m;
}

// A sprite flipped and tinted as an item shows it, kept in the picture under a name of its own.
std::string sprite_variant(const DrawItem& d, const Game& game, Picture& p) {
  const Sprite* sprite = game.assets().find<Sprite>(d.sprite);
  // The empty key tells picture_of to add no mark for this item.
  if (!sprite) return {};
  const Rgba tint = rgba(d.colour);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "#%08x%s%s", static_cast<unsigned>(tint), d.flip_x ? "x" : "",
                d.flip_y ? "y" : "");
  // The key holds what changes the pixels: an untinted "coin" flipped sideways is
  // "coin#ffffffffx". Items with the same key share one image, built once per picture. A new
  // effect on the pixels must go into the key too, or items would get each other's image.
  const std::string key = d.sprite + suffix;
  if (p.sprites.count(key)) return key;
  const SpriteImage plain = sprite_image(*sprite, game.assets());
  SpriteImage img{plain.width, plain.height, plain.rgba, {}};
  const float k[4] = {d.colour.r, d.colour.g, d.colour.b, d.colour.a};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // Reads from the untouched copy, since a flip in place would read pixels already
      // overwritten. In a flipped row 4 pixels wide, x = 0 takes source pixel 3. The tint then
      // scales each channel: 200 at 0.5 gives 100.
      const int sx = d.flip_x ? img.width - 1 - x : x, sy = d.flip_y ? img.height - 1 - y : y;
      for (int c = 0; c < 4; ++c)
        img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + c] = static_cast<std::uint8_t>(std::lround(
            plain.rgba[(static_cast<std::size_t>(sy) * img.width + sx) * 4 + c] * std::clamp(k[c], 0.0f, 1.0f)));
    }
  // The PNG of the variant: bottom row first, as textures hold their pixels.
  Texture t{key, img.width, img.height, std::vector<std::uint8_t>(img.rgba.size()), true};
  for (int row = 0; row < img.height; ++row)
    std::copy_n(img.rgba.begin() + static_cast<std::ptrdiff_t>(row) * img.width * 4, img.width * 4,
                t.pixels.begin() + static_cast<std::ptrdiff_t>(img.height - 1 - row) * img.width * 4);
  img.png = encode_png(t);
  p.sprites[key] = std::move(img);
  return key;
}

// Measures texts in the picture font, as to_png will set them.
class Measure {
 public:
  // The surface is one pixel because nothing is drawn on it; the context is needed only for font
  // metrics. The lock is held for the object's whole life and std::mutex is not recursive, so code
  // called meanwhile on this thread must not take cairo_mutex() again.
  Measure()
      : lock_(cairo_mutex()),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1)),
        cr_(cairo_create(surface_)) {
    use_picture_font(cr_);
  }
  ~Measure() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Measure(const Measure&) = delete;
  Measure& operator=(const Measure&) = delete;
  double width(const std::string& text, double size) {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    // The advance, unlike the inked width, counts spaces at the ends of the text.
    return e.x_advance;
  }
  double ascent(double size) {
    cairo_set_font_size(cr_, size);
    cairo_font_extents_t e;
    cairo_font_extents(cr_, &e);
    return e.ascent;
  }

 private:
  std::lock_guard<std::mutex> lock_;  // first: taken before Cairo is entered, given back after
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Lines of a text: its own line breaks, and, when wrapping, breaks at spaces so that each line fits
// the width (a word longer than the width keeps a line of its own).
std::vector<std::string> lines_of(const std::string& text, const DrawItem& d, Measure& measure) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // The test is <= so that an empty text gives one empty line and "a\n" gives "a" and an empty
  // line. At the last line, end is the text's size, and start moves past it to stop the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string para = printable(text.substr(start, end - start), 200);
    if (!d.wrap) {
      out.push_back(para);
    } else {
      std::string line;
      std::size_t i = 0;
      while (i <= para.size()) {
        const std::size_t space = std::min(para.find(' ', i), para.size());
        const std::string word = para.substr(i, space - i);
        const std::string longer = line.empty() ? word : line + " " + word;
        // Fills each line greedily. With words 60, 30 and 40 wide, spaces of 5 and a box of 100,
        // the first two make 95 and stay together; the third would make 140 and starts a new line.
        // A first word is taken whatever its width, so no empty line is put before a long one.
        if (!line.empty() && measure.width(longer, d.font_size) > d.box.width) {
          out.push_back(line);
          line = word;
        } else {
          line = longer;
        }
        i = space + 1;
      }
      out.push_back(line);
    }
    start = end + 1;
  }
  return out;
}

void add_text(const DrawItem& d, Measure& measure, std::vector<Mark>& marks) {
  const std::vector<std::string> lines = lines_of(d.text, d, measure);
  const double line_height = d.font_size * 1.2;
  // align_y shares out the free height: two lines at size 20 take 48 of a box 100 high, so 0.5
  // starts them 26 down. Text taller than its box makes this negative and spills over the edges.
  const double top = d.box.y + (d.box.height - line_height * lines.size()) * d.align_y;
  const double ascent = measure.ascent(d.font_size) + (line_height - d.font_size) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // An empty line gets no mark but still counts in i and in the height, so blank lines keep
    // their space.
    if (lines[i].empty()) continue;
    const double w = measure.width(lines[i], d.font_size);
    Mark m;
    m.shape = Mark::Shape::text;
    m.text = lines[i];
    m.fill = rgba(d.colour);
    m.font_size = two_places(d.font_size);
    // The mark's place is the middle of the line, on its baseline. In a box 200 wide, a line of 50
    // with align_x 1 is centred at 175, so it ends at the right edge.
    m.at = {two_places(d.box.x + (d.box.width - w) * d.align_x + w / 2), two_places(top + i * line_height + ascent)};
    marks.push_back(std::move(m));
  }
}

}  // namespace

Picture picture_of(const DrawList& list, const Game& game, const ScreenOptions& options) {
  Picture p;
  p.width = list.width;
  p.height = list.height;
  p.scene = game.scene_name();
  p.frame = game.frame_count();
  p.view.min_x = list.min_x;
  p.view.max_y = list.max_y;
  p.view.pixels_per_unit = list.pixels_per_unit;
  // The background is the first object, nameless and drawn under the rest.
  p.objects.push_back(
      {"",
       true,
       {box_mark({0, 0, static_cast<float>(list.width), static_cast<float>(list.height)}, rgba(list.background))}});
  Measure measure;
  for (const DrawItem& d : list.items) {
    // Neighbouring items of one object share an entry; an object that comes back after another
    // gets a second entry, which keeps the draw order. The size test keeps a nameless item from
    // joining the background.
    if (p.objects.size() == 1 || p.objects.back().name != d.object) p.objects.push_back({d.object, true, {}});
    std::vector<Mark>& marks = p.objects.back().marks;
    switch (d.kind) {
      case DrawItem::Kind::rect:
        if (d.angle == 0) {
          marks.push_back(box_mark(d.box, rgba(d.colour)));
        } else {  // a rotated rectangle of the world
          Mark m = box_mark(d.box, rgba(d.colour));
          // Turns the corners about the box's centre. At 90 degrees a corner 10 right of and 5
          // below the centre moves to 5 left and 10 below, which is clockwise on the screen. Both
          // new coordinates are worked out before q is assigned.
          const double a = d.angle * M_PI / 180, cx = d.box.centre_x(), cy = d.box.centre_y();
          for (Point& q : m.points)
            q = {two_places(cx + (q.x - cx) * std::cos(a) - (q.y - cy) * std::sin(a)),
                 two_places(cy + (q.x - cx) * std::sin(a) + (q.y - cy) * std::cos(a))};
          marks.push_back(std::move(m));
        }
        break;
      case DrawItem::Kind::sprite: {
        Mark m;
        m.shape = Mark::Shape::sprite;
        m.text = sprite_variant(d, game, p);
        if (m.text.empty()) break;
        m.at = {two_places(d.box.centre_x()), two_places(d.box.centre_y())};
        m.width = two_places(d.box.width);
        m.height = two_places(d.box.height);
        m.angle = two_places(d.angle);
        marks.push_back(std::move(m));
        break;
      }
      case DrawItem::Kind::text:
        add_text(d, measure, marks);
        break;
    }
  }
  if (options.colliders)
    for (ObjectMarks& o : collider_marks(game, p.view)) p.objects.push_back(std::move(o));
  return p;
}

Picture screen_picture(const Game& game, const ScreenOptions& options) {
  return picture_of(draw_list(game, options.width, options.height), game, options);
}

// The outline must stay the last object and bear the object's name: the run report finds it that
// way when it thins out a large picture. Without a name, a matching object or a finite position,
// the plain picture is returned.
Picture outlined_picture(const Game& game, const std::string& object, const ScreenOptions& options) {
  Picture p = screen_picture(game, options);
  const GameObject* o = object.empty() ? nullptr : game.find(object);
  if (!o || !std::isfinite(o->transform().position().x) || !std::isfinite(o->transform().position().y)) return p;
  ScreenBox box;
  if (const std::optional<ScreenBox> ui = screen_box(*o, static_cast<float>(p.width), static_cast<float>(p.height))) {
    box = *ui;
  } else {  // a unit around its place in the world
    const Point at = p.view.to_pixel(o->transform().position().x, o->transform().position().y);
    const double unit = p.view.pixels_per_unit;
    // At 40 pixels per unit, an object at pixel (300, 200) gets the box from (280, 180) to (320,
    // 220).
    box = {static_cast<float>(at.x - unit / 2), static_cast<float>(at.y - unit / 2), static_cast<float>(unit),
           static_cast<float>(unit)};
  }
  constexpr Rgba outline = 0xE8590CFF;
  Mark frame = box_mark({box.x - 2, box.y - 2, box.width + 4, box.height + 4}, 0);
  frame.stroke = outline;
  Mark name;
  name.shape = Mark::Shape::text;
  name.text = printable(object, 40);
  name.fill = outline;
  name.font_size = 14;
  // Keeps the name in view: its centre stays 40 pixels from either side, and its baseline is at
  // least 14 down, the font size, when the box touches the top. std::clamp needs its bounds in
  // order, so the picture must be at least 80 wide.
  name.at = {two_places(std::clamp<double>(box.centre_x(), 40, p.width - 40)),
             two_places(std::max<double>(box.y - 6, 14))};
  p.objects.push_back({object, true, {std::move(frame), std::move(name)}});
  return p;
}

}  // namespace gv::report
