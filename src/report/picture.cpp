/*
 * Turns the objects of a game into marks in pixel coordinates, with images of the sprites they
 * use. It works in two passes, because the scale can depend on everything drawn: draw_object
 * gathers shapes in world units, draw_scene then takes the view from a live camera or else from
 * the extent of those shapes, and place converts each shape with that view. collider_marks shares
 * the collider and placing steps but uses a view given by its caller. Objects at a non-finite
 * position are left out before any shape is made.
 */
#include "report/picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/png.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/utf8.hpp"

namespace gv::report {

namespace {

constexpr Rgba solid_stroke = 0x1F4E9BFF, solid_fill = 0x1F4E9B40;
constexpr Rgba trigger_stroke = 0x2E8B57FF, trigger_fill = 0x2E8B5722;
constexpr Rgba text_colour = 0x222222FF, dot_colour = 0x888888FF;
constexpr Rgba pressable_fill = 0xCDEBC4FF, pressable_stroke = 0x3C7A2EFF;
constexpr Rgba unpressable_fill = 0xDDDDDDFF, unpressable_stroke = 0x888888FF;
constexpr double faded = 0.35;
constexpr double button_width = 84, button_height = 22;  // pixels, whatever the zoom

// One world-space shape before the view is known.
struct Shape {
  // Holds what is known without a view, such as colours and pixel sizes; place fills in the rest
  // from the world-space members below.
  Mark mark;
  std::vector<Vec3> corners;  // polygon corners, or the square a sprite fills
  Vec3 centre;
  float radius = 0;  // circle, in world units
};

struct Drawn {
  std::string name;
  bool active = true;
  std::vector<Shape> shapes;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Sizes as the 2D world takes them.
float world_size(float v) { return std::clamp(std::fabs(v), 0.001f, 1'000'000.0f); }

// Clockwise screen degrees of an object's rotation about Z.
double screen_angle(Quat q) {
  // Rotates the x axis and measures where it points. The sign flips because y grows upwards in the
  // world and downwards on screen: a quarter turn anticlockwise gives (0, 1), so 90 from atan2 and
  // -90 here.
  const Vec3 x = q * Vec3{1, 0, 0};
  return -std::atan2(x.y, x.x) * 180.0 / M_PI;
}

// Corners come in order around the outline, so neighbours in the list share an edge. The half
// sizes are applied along the object's own axes before the rotation.
std::vector<Vec3> square(Vec3 centre, Quat q, float w, float h) {
  std::vector<Vec3> out;
  for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
    out.push_back(centre + q * Vec3{sx * w / 2, sy * h / 2, 0});
  return out;
}

void add_collider(const ColliderPart& c, const GameObject& o, Drawn& d) {
  Shape s;
  s.mark.stroke = c.is_trigger() ? trigger_stroke : solid_stroke;
  s.mark.fill = c.is_trigger() ? trigger_fill : solid_fill;
  s.mark.dashed = c.is_trigger();
  s.mark.opacity = c.enabled() ? 1 : faded;
  // Placed and scaled as the 2D world makes the shape: offset and size along the object's scale.
  const Quat q = o.transform().rotation();
  const Vec3 k = o.transform().lossy_scale();
  // The scale is applied before the rotation. An offset of (1, 0) at scale 2, turned 90 degrees
  // anticlockwise, puts the centre at (0, 2) from the object. A negative scale mirrors the offset,
  // while world_size drops the sign of sizes.
  s.centre = o.transform().position() + q * Vec3{c.offset().x * k.x, c.offset().y * k.y, 0};
  if (const auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
    s.mark.shape = Mark::Shape::polygon;
    s.corners = square(s.centre, q, world_size(box->size().x * k.x), world_size(box->size().y * k.y));
  } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
    s.mark.shape = Mark::Shape::circle;
    // A circle stays a circle under uneven scale and takes the larger axis: radius 0.5 at scale
    // (2, -3) becomes 1.5.
    s.radius = world_size(circle->radius() * std::max(std::fabs(k.x), std::fabs(k.y)));
  } else {
    // Other collider kinds add no shape, so draw_object may end up marking such an object with a
    // dot.
    return;
  }
  d.shapes.push_back(std::move(s));
}

// The first sprite that a field of the object's components names, if the table has it.
const Sprite* sprite_of(const GameObject& o, const AssetTable& assets) {
  for (const auto& c : o.components())
    for (const FieldDesc& f : c->type().fields) {
      // Fields without this function name no assets and are skipped.
      if (!f.assets) continue;
      AssetNames names;
      f.assets(*c, names);
      for (const std::string& n : names.sprites)
        if (const Sprite* s = assets.find<Sprite>(n)) return s;
    }
  return nullptr;
}

// A sprite replaces the collider outlines; a button and a text are added on top of either. The
// result holds at least one shape, because an object with nothing else gets a dot.
Drawn draw_object(const GameObject& o, const AssetTable& assets, Picture& picture) {
  Drawn d{o.name(), o.active_in_hierarchy(), {}};
  const Vec3 at = o.transform().position();
  const Quat q = o.transform().rotation();
  if (const Sprite* sprite = sprite_of(o, assets)) {
    // The image is cut and encoded once per sprite name, however many objects show it.
    if (!picture.sprites.count(sprite->name)) picture.sprites[sprite->name] = sprite_image(*sprite, assets);
    Shape s;
    s.mark.shape = Mark::Shape::sprite;
    s.mark.text = sprite->name;
    s.mark.angle = screen_angle(q);
    s.centre = at;
    // place does not read these corners for a sprite; they make the fitted extent cover its square
    // of one world unit.
    s.corners = square(at, q, 1, 1);
    d.shapes.push_back(std::move(s));
  } else {
    for (const auto& c : o.components())
      if (const auto* collider = dynamic_cast<const ColliderPart*>(c.get())) add_collider(*collider, o, d);
  }
  if (const auto* button = o.get_component<Button>()) {
    Shape s;
    s.mark.shape = Mark::Shape::polygon;  // a fixed size on screen, placed once the view is known
    s.mark.fill = button->pressable() ? pressable_fill : unpressable_fill;
    s.mark.stroke = button->pressable() ? pressable_stroke : unpressable_stroke;
    s.mark.dashed = !button->pressable();
    // The sizes are already in pixels, and corners stays empty, which tells place to build the box
    // around the centre.
    s.mark.width = button_width;
    s.mark.height = button_height;
    s.centre = at;
    d.shapes.push_back(std::move(s));
  }
  const Label* label = o.get_component<Label>();
  if (label || o.get_component<Button>()) {
    Shape s;
    s.mark.shape = Mark::Shape::text;
    // A button without a label shows its object's name, cut to 12 characters; a label shows up to
    // 60.
    s.mark.text = printable(label ? label->text.get() : o.name(), label ? 60 : 12);
    s.mark.fill = text_colour;
    s.mark.font_size = label ? 12 : 10;
    s.centre = at;
    d.shapes.push_back(std::move(s));
  }
  if (d.shapes.empty()) {
    Shape s;
    s.mark.shape = Mark::Shape::circle;
    s.mark.fill = dot_colour;
    // Set on the mark, not on the shape: the shape's radius stays 0, so place leaves this one
    // unscaled.
    s.mark.radius = 2;  // pixels
    s.centre = at;
    d.shapes.push_back(std::move(s));
  }
  // Multiplies rather than sets, so a disabled collider on an inactive object ends at 0.35 * 0.35,
  // about 0.12.
  if (!d.active)
    for (Shape& s : d.shapes) s.mark.opacity *= faded;
  return d;
}

// The bounds start inside out, so the first point added sets all four, and min_x > max_x means
// nothing was added.
struct Extent {
  double min_x = std::numeric_limits<double>::max(), min_y = min_x;
  double max_x = std::numeric_limits<double>::lowest(), max_y = max_x;
  void add(Vec3 p, double r = 0) {
    if (!finite(p)) return;
    min_x = std::min(min_x, p.x - r), max_x = std::max(max_x, p.x + r);
    min_y = std::min(min_y, p.y - r), max_y = std::max(max_y, p.y + r);
  }
  bool empty() const { return min_x > max_x; }
};

View fit(const Extent& e, const PictureOptions& o, int& width, int& height) {
  constexpr double margin = 1;  // world units around what is drawn
  Extent x = e;
  // With nothing to draw, a single point at the origin gives a view of 2 by 2 units, margins
  // included.
  if (x.empty()) x.add({0, 0, 0});
  const double w = x.max_x - x.min_x + 2 * margin, h = x.max_y - x.min_y + 2 * margin;
  // The tightest of the three limits wins. An extent of 10 by 4 becomes 12 by 6 with margins; in a
  // limit of 600 by 600 that is 50 pixels per unit, if most_pixels_per_unit allows it, and a
  // picture 600 by 300.
  const double ppu = std::max(1e-9, std::min({o.width / w, o.height / h, o.most_pixels_per_unit}));
  // std::clamp needs its lower bound not above its upper one, so the options must allow at least
  // 160 by 120.
  width = static_cast<int>(std::clamp(std::ceil(w * ppu), 160.0, o.width));
  height = static_cast<int>(std::clamp(std::ceil(h * ppu), 120.0, o.height));
  View v;
  v.pixels_per_unit = ppu;
  v.min_x = x.min_x - margin;
  v.max_y = x.max_y + margin;
  // Centres the content when the picture is wider than it: 2 units at 40 pixels per unit need 80
  // pixels, the minimum makes it 160, and 40 go on each side.
  v.pad_x = (width - w * ppu) / 2;
  v.pad_y = (height - h * ppu) / 2;
  return v;
}

// The first live camera's view, fitted into the largest picture.
std::optional<View> camera_view(const Game& game, const PictureOptions& o, int& width, int& height) {
  for (const GameObject* obj : game.objects()) {
    const Camera* cam = obj->get_component<Camera>();
    if (!cam || !cam->enabled() || !obj->active_in_hierarchy() || obj->destroying()) continue;
    const Vec3 at = obj->transform().position();
    // orthographic_size is half the visible height: size 5 with aspect 1.6 shows 16 by 10 units.
    const double h = 2.0 * cam->orthographic_size, w = h * cam->aspect;
    // Written as !(h > 0) so that NaN is refused as well; the search then goes on to the next
    // camera. Width and height are written just for the camera that is used.
    if (!finite(at) || !(h > 0) || !(w > 0) || !std::isfinite(w)) continue;
    const double ppu = std::min(o.width / w, o.height / h);
    width = std::max(1, static_cast<int>(std::lround(w * ppu)));
    height = std::max(1, static_cast<int>(std::lround(h * ppu)));
    View v;
    v.pixels_per_unit = ppu;
    v.min_x = at.x - w / 2;
    v.max_y = at.y + h / 2;
    return v;
  }
  return std::nullopt;
}

// Two decimals are all a picture needs, and they keep the SVG the same from run to run.
Point rounded(Point p) { return {std::round(p.x * 100) / 100 + 0.0, std::round(p.y * 100) / 100 + 0.0}; }

Mark place(const Shape& s, const View& v) {
  Mark m = s.mark;
  m.at = rounded(v.to_pixel(s.centre.x, s.centre.y));
  switch (m.shape) {
    case Mark::Shape::polygon:
      if (s.corners.empty()) {  // a box of a fixed size on screen
        for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
          m.points.push_back(rounded({m.at.x + sx * m.width / 2, m.at.y + sy * m.height / 2}));
      } else {
        for (const Vec3& c : s.corners) m.points.push_back(rounded(v.to_pixel(c.x, c.y)));
      }
      break;
    case Mark::Shape::circle:
      // A zero world radius means the mark already carries a pixel radius, as the dot does.
      if (s.radius > 0) m.radius = std::round(s.radius * v.pixels_per_unit * 100) / 100;
      break;
    case Mark::Shape::sprite:
      m.width = m.height = std::round(v.pixels_per_unit * 100) / 100;
      // Adding 0.0 turns a rounded -0.0 into 0.0, so the same angle is not written in two ways.
      m.angle = std::round(m.angle * 100) / 100 + 0.0;
      break;
    case Mark::Shape::text:
      // Text is drawn from its baseline, so it is lowered by about a third of its size, 4.2 pixels
      // at size 12, to centre it on the point.
      m.at.y = std::round((m.at.y + m.font_size * 0.35) * 100) / 100;
      break;
  }
  return m;
}

}  // namespace

SpriteImage sprite_image(const Sprite& s, const AssetTable& assets) {
  const Texture& t = assets.texture_of(s);
  SpriteImage img{s.rect.width, s.rect.height, {}, {}};
  img.rgba.reserve(static_cast<std::size_t>(s.rect.width) * s.rect.height * 4);
  // Goes from the highest texture row to the lowest, so img.rgba starts with the top row of the
  // sprite.
  for (std::int32_t row = s.rect.height - 1; row >= 0; --row)
    for (std::int32_t col = 0; col < s.rect.width; ++col) {
      const std::uint32_t p = t.rgba(s.rect.x + col, s.rect.y + row);
      for (int shift : {24, 16, 8, 0}) img.rgba.push_back(static_cast<std::uint8_t>(p >> shift));
    }
  // The PNG of the sprite alone, whether or not the texture may be read by the game.
  Texture cut{s.name, s.rect.width, s.rect.height, {}, true};
  cut.pixels.resize(img.rgba.size());
  // Turns the rows back to the texture's own order for encode_png: with a height of 3, row 0 of
  // img.rgba goes to row 2 of the cut-out.
  for (std::int32_t row = 0; row < s.rect.height; ++row)
    std::copy_n(img.rgba.begin() + static_cast<std::ptrdiff_t>(row) * s.rect.width * 4, s.rect.width * 4,
                cut.pixels.begin() + static_cast<std::ptrdiff_t>(s.rect.height - 1 - row) * s.rect.width * 4);
  img.png = encode_png(cut);
  return img;
}

// Inactive objects are always skipped here, and colliders of objects with a sprite are included,
// unlike in draw_scene.
std::vector<ObjectMarks> collider_marks(const Game& game, const View& view) {
  std::vector<ObjectMarks> out;
  for (const GameObject* o : game.objects()) {
    if (o->destroying() || !o->active_in_hierarchy() || !finite(o->transform().position())) continue;
    Drawn d{o->name(), true, {}};
    for (const auto& c : o->components())
      if (const auto* collider = dynamic_cast<const ColliderPart*>(c.get())) add_collider(*collider, *o, d);
    if (d.shapes.empty()) continue;
    ObjectMarks om{d.name, true, {}};
    for (const Shape& s : d.shapes) om.marks.push_back(place(s, view));
    out.push_back(std::move(om));
  }
  return out;
}

Picture draw_scene(const Game& game, const PictureOptions& options) {
  Picture picture;
  picture.scene = game.scene_name();
  picture.frame = game.frame_count();
  std::vector<Drawn> drawn;
  Extent extent;
  for (const GameObject* o : game.objects()) {
    if (o->destroying() || (!o->active_in_hierarchy() && !options.show_inactive)) continue;
    if (!finite(o->transform().position())) continue;
    // Objects past the limit are counted in left_out and do not widen the extent.
    if (drawn.size() >= options.most_objects) {
      ++picture.left_out;
      continue;
    }
    drawn.push_back(draw_object(*o, game.assets(), picture));
    for (const Shape& s : drawn.back().shapes) {
      // Buttons, texts and dots count just as their centre point, as their pixel sizes mean
      // nothing in world units before the scale is known.
      extent.add(s.centre, s.radius);
      for (const Vec3& c : s.corners) extent.add(c);
    }
  }
  const std::optional<View> camera = camera_view(game, options, picture.width, picture.height);
  // A camera's view is used even when shapes lie outside it; their marks are kept with positions
  // beyond the picture.
  picture.view = camera ? *camera : fit(extent, options, picture.width, picture.height);
  for (const Drawn& d : drawn) {
    ObjectMarks om{d.name, d.active, {}};
    for (const Shape& s : d.shapes) om.marks.push_back(place(s, picture.view));
    picture.objects.push_back(std::move(om));
  }
  return picture;
}

std::string printable(const std::string& text, std::size_t most) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size(); ++shown) {
    // Counts characters, not bytes, and is reached only while text remains: with a limit of 12, a
    // name of 12 characters is returned whole and one of 13 gets its first 12 and an ellipsis.
    if (shown == most) return out + "\u2026";
    const Utf8Char ch = utf8_at(text, i);
    const char32_t cp = ch.code;
    // Control characters, line breaks and tabs among them, are replaced as well as malformed
    // bytes, and each replacement counts as one character.
    if (cp == kNotUtf8 || cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0) || is_noncharacter(cp))
      out += "\uFFFD";
    else
      out.append(text, i, ch.length);
    // The loop ends only if length is at least 1, for malformed input too.
    i += ch.length;
  }
  return out;
}

}  // namespace gv::report
