// The screen's parts, their layout on a canvas, the draw list and where a tap lands.
#include "platform/engine/screen.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <type_traits>

#include "platform/engine/game.hpp"
#include "platform/engine/physics/colliders.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {

// A rectangle in canvas units: lower-left corner, y up.
struct CanvasRect {
  float x = 0, y = 0, width = 0, height = 0;
};

bool live(const Component* c) { return c && c->enabled(); }

// The screen's parts of an object (the first of each kind), found in one pass over its components
// by the role their types were registered with.
struct Parts {
  const Canvas* canvas = nullptr;
  const RectTransform* rect = nullptr;
  const Image* image = nullptr;
  const Button* button = nullptr;
  const Slider* slider = nullptr;
  const Toggle* toggle = nullptr;
  const Label* label = nullptr;
  const SpriteRenderer* sprite = nullptr;
  const Camera* camera = nullptr;
};

// Keeps a component in its role's slot unless the slot holds an earlier one.
template <auto Slot>
void keep(Parts& p, const Component* c) {
  auto& slot = p.*Slot;
  if (!slot) slot = static_cast<std::remove_reference_t<decltype(slot)>>(c);
}

// The slot of each role, in ScreenRole order; `none` has none.
using Keep = void (*)(Parts&, const Component*);
constexpr Keep kKeepByRole[] = {nullptr,
                                keep<&Parts::canvas>,
                                keep<&Parts::rect>,
                                keep<&Parts::image>,
                                keep<&Parts::button>,
                                keep<&Parts::slider>,
                                keep<&Parts::toggle>,
                                keep<&Parts::label>,
                                keep<&Parts::sprite>,
                                keep<&Parts::camera>};
static_assert(std::size(kKeepByRole) == static_cast<std::size_t>(ScreenRole::camera) + 1);

Parts parts_of(const GameObject& o) {
  Parts p;
  for (const auto& c : o.components())
    if (const auto role = static_cast<std::size_t>(c->type().role); role > 0 && role < std::size(kKeepByRole))
      kKeepByRole[role](p, c.get());
  return p;
}

// How a canvas maps onto a screen: its reference pixels times `scale` are screen pixels.
struct CanvasFit {
  float scale = 1;
  CanvasRect rect;
};

CanvasFit fit_canvas(const Canvas& c, float width, float height) {
  const Vec2 reference = c.reference_resolution;
  const float rw = std::max(1.0f, reference.x), rh = std::max(1.0f, reference.y);
  const float m = std::clamp(c.match.get(), 0.0f, 1.0f);
  const float scale = std::exp2((1 - m) * std::log2(width / rw) + m * std::log2(height / rh));
  return {scale, {0, 0, width / scale, height / scale}};
}

// Inline in the walk over a canvas, which places every rectangle of every list.
[[gnu::always_inline]] inline CanvasRect place(const RectTransform& t, const CanvasRect& p) {
  const Vec2 lo = t.anchor_min, hi = t.anchor_max, pivot = t.pivot, at = t.position, size = t.size;
  const float ax0 = p.x + lo.x * p.width, ax1 = p.x + hi.x * p.width;
  const float ay0 = p.y + lo.y * p.height, ay1 = p.y + hi.y * p.height;
  const float w = std::max(0.0f, ax1 - ax0 + size.x), h = std::max(0.0f, ay1 - ay0 + size.y);
  const float px = ax0 + (ax1 - ax0) * pivot.x + at.x, py = ay0 + (ay1 - ay0) * pivot.y + at.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

ScreenBox to_screen(const CanvasRect& r, const CanvasFit& fit, float screen_height) {
  return {r.x * fit.scale, screen_height - (r.y + r.height) * fit.scale, r.width * fit.scale, r.height * fit.scale};
}

Colour tint(Colour a, Colour b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// What one pass over the hierarchy finds, kept while the game's structure version stays (it moves
// with every object made or destroyed, component added, activity or enabled flag changed): the
// world's sprites in hierarchy order (`key`), the live cameras in that order, and every live
// canvas's objects depth first, in hierarchy order, each with the place of its parent among them.
// What may change without the version (fields, transforms, texts) is read again on every use, but
// for the canvases' layout, which is kept while the looks version stays too (`Layout`).
struct WorldSprite {
  // Draw order as one number: the order in layer (made unsigned, order kept) above the place in
  // the hierarchy, so that equal orders keep hierarchy order.
  std::uint64_t key = 0;
  static std::uint64_t key_of(std::int32_t order, std::uint32_t seq) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(order) ^ 0x8000'0000u} << 32 | seq;
  }
  const GameObject* object = nullptr;
  const SpriteRenderer* sprite = nullptr;
};
// A canvas's fit as last worked out, with the bits of what it was made of: the canvas's reference
// resolution and match and the screen's size, which seldom change.
struct KeptFit {
  std::array<std::uint32_t, 5> from{};
  bool made = false;
  CanvasFit fit;
};
struct CanvasNode {
  const GameObject* object = nullptr;
  Parts parts;
  std::int32_t parent = -1;  // in the list of nodes; -1 for a canvas itself
  KeptFit fit;               // a canvas's
  // Where the node is on the screen of the last layout, and its canvas's scale there.
  ScreenBox box;
  float scale = 1;
};
// What the last layout of the canvases was made for. A layout reads only drawn fields (a canvas's
// reference resolution and match, the rectangles), so it holds while the looks version stays, for
// the same screen, and until the structure changes (which makes the nodes anew).
struct Layout {
  std::uint64_t looks = 0;  // 0: none made
  std::array<std::uint32_t, 2> screen{};
};
struct World {
  const Game* game = nullptr;
  std::uint64_t version = 0;           // 0: nothing kept
  const Canvas* tap_canvas = nullptr;  // the first canvas of any object not being destroyed
  std::vector<WorldSprite> sprites;
  std::vector<const GameObject*> cameras;
  std::vector<CanvasNode> nodes;
  std::vector<CanvasRect> rects;  // scratch of a layout, one per node
  Layout layout;
};

// x and y finite: neither has every bit of the exponent set (infinite or NaN). Asked of every
// sprite of every list, so of the bits.
bool finite(Vec3 v) {
  constexpr std::uint32_t exponent = 0x7f80'0000u;
  return (std::bit_cast<std::uint32_t>(v.x) & exponent) != exponent &&
         (std::bit_cast<std::uint32_t>(v.y) & exponent) != exponent;
}

void flatten(const GameObject& o, const Parts& parts, std::int32_t parent, World& world) {
  const auto self = static_cast<std::int32_t>(world.nodes.size());
  world.nodes.push_back({&o, parts, parent, {}, {}, 1});
  for (const GameObject* child : o.children())
    if (child->active_in_hierarchy() && !child->destroying()) flatten(*child, parts_of(*child), self, world);
}

// Depth first from every root: each live canvas is kept to be walked on its own (one inside another
// is refused at load; one added later draws as part of the outer one), the rest is the world.
void scan(const GameObject& o, World& world) {
  if (!o.active_in_hierarchy() || o.destroying()) return;
  const Parts parts = parts_of(o);
  if (live(parts.canvas)) {
    flatten(o, parts, -1, world);
    return;
  }
  if (live(parts.sprite))
    world.sprites.push_back(
        {WorldSprite::key_of(parts.sprite->order_in_layer, static_cast<std::uint32_t>(world.sprites.size())), &o,
         parts.sprite});
  if (live(parts.camera)) world.cameras.push_back(&o);
  for (const GameObject* child : o.children()) scan(*child, world);
}

// The hierarchy's pass of this thread, made again only when the game's structure changed.
World& world_of(const Game& game) {
  thread_local World world;
  const std::uint64_t version = game.structure_version();
  if (version != 0 && world.version == version && world.game == &game) return world;
  world.game = &game;
  world.version = version;
  world.sprites.clear();
  world.cameras.clear();
  world.nodes.clear();
  world.layout = {};
  world.tap_canvas = nullptr;
  game.for_each_object([&](const GameObject& o) {
    if (const Canvas* c = parts_of(o).canvas; c && !world.tap_canvas && !o.destroying()) world.tap_canvas = c;
    if (!o.parent()) scan(o, world);
  });
  return world;
}

// The first live camera that can show something, with its position; null when none.
const Camera* first_camera(const World& world, Vec3& at) {
  const std::uint64_t now = world.game->transforms_version();
  for (const GameObject* o : world.cameras) {
    const Camera* c = parts_of(*o).camera;
    if (!(c->orthographic_size > 0 && std::isfinite(c->orthographic_size))) continue;
    if (const Vec3 p = o->transform().world(now).position; finite(p)) {
      at = p;
      return c;
    }
  }
  return nullptr;
}

const CanvasFit& fit_of(const Canvas& c, float width, float height, KeptFit& kept) {
  const Vec2 reference = c.reference_resolution;
  const std::array<std::uint32_t, 5> from{std::bit_cast<std::uint32_t>(reference.x),
                                          std::bit_cast<std::uint32_t>(reference.y),
                                          std::bit_cast<std::uint32_t>(c.match.get()),
                                          std::bit_cast<std::uint32_t>(width), std::bit_cast<std::uint32_t>(height)};
  if (!kept.made || kept.from != from) kept = {from, true, fit_canvas(c, width, height)};
  return kept.fit;
}

// Every node's box on a screen of that size, unless the last layout was made for it.
void lay_out(World& world, float width, float height) {
  const Layout now{looks_version(), {std::bit_cast<std::uint32_t>(width), std::bit_cast<std::uint32_t>(height)}};
  if (world.layout.looks == now.looks && world.layout.screen == now.screen) return;
  world.rects.resize(world.nodes.size());
  CanvasFit fit;
  for (std::size_t i = 0; i < world.nodes.size(); ++i) {
    CanvasNode& n = world.nodes[i];
    if (n.parent < 0) fit = fit_of(*n.parts.canvas, width, height, n.fit);
    const CanvasRect& base = n.parent < 0 ? fit.rect : world.rects[static_cast<std::size_t>(n.parent)];
    const CanvasRect r = n.parts.rect ? place(*n.parts.rect, base) : base;
    world.rects[i] = r;
    n.box = to_screen(r, fit, height);
    n.scale = fit.scale;
  }
  world.layout = now;
}

// Every canvas's objects in draw order, each with its rectangle on the screen.
template <class Visit>
void walk_canvases(World& world, float width, float height, Visit visit) {
  lay_out(world, width, height);
  for (const CanvasNode& n : world.nodes) visit(*n.object, n.parts, n.box, n.scale);
}

// A label's alignment: the row before the first '_', the column after it (the whole text without
// one). Read for every label of every list, so the three rows are tried before any search.
void align_of(std::string_view a, float& x, float& y) {
  // Compared by length and bytes, which the compiler does inline for words of known length.
  const auto starts = [&a]<std::size_t N>(const char(&word)[N]) {
    return a.size() >= N - 1 && std::memcmp(a.data(), word, N - 1) == 0;
  };
  y = starts("upper_") ? 0 : starts("lower_") ? 1 : 0.5f;
  const std::size_t cut = y != 0.5f ? 6 : starts("middle_") ? 7 : a.find('_') + 1;
  const std::string_view tail = a.substr(cut);
  const auto is = [tail]<std::size_t N>(const char(&word)[N]) {
    return tail.size() == N - 1 && std::memcmp(tail.data(), word, N - 1) == 0;
  };
  x = is("left") ? 0 : is("right") ? 1 : 0.5f;
}

// The bytes at `p` as one number of their size, to compare two texts a word at a time.
template <class Word>
Word word_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Whether two texts hold the same bytes. The kept list's names, sprite names and texts are compared
// with the game's on every list, and nearly all are short: up to 32 bytes they are compared inline,
// a word at a time (the first and last words overlapping), rather than through a call to memcmp.
[[gnu::always_inline]] inline bool same_bytes(const std::string& a, const std::string& b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  using W = std::uint64_t;
  if (n > 32) return std::memcmp(p, q, n) == 0;
  if (n > 16)
    return ((word_at<W>(p) ^ word_at<W>(q)) | (word_at<W>(p + 8) ^ word_at<W>(q + 8)) |
            (word_at<W>(p + n - 16) ^ word_at<W>(q + n - 16)) | (word_at<W>(p + n - 8) ^ word_at<W>(q + n - 8))) == 0;
  if (n >= 8) return ((word_at<W>(p) ^ word_at<W>(q)) | (word_at<W>(p + n - 8) ^ word_at<W>(q + n - 8))) == 0;
  using H = std::uint32_t;
  if (n >= 4) return ((word_at<H>(p) ^ word_at<H>(q)) | (word_at<H>(p + n - 4) ^ word_at<H>(q + n - 4))) == 0;
  return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

[[gnu::always_inline]] inline void same(std::string& to, const std::string* from) {
  if (!from)
    to.clear();
  else if (!same_bytes(to, *from))
    to.assign(*from);
}

// Fills a list's items in order, reusing the items (and their texts' storage) of its last frame.
struct ItemWriter {
  std::vector<DrawItem>& items;
  std::size_t n = 0;
  // The items kept, held rather than read from the vector at every item.
  DrawItem* at = items.data();
  DrawItem* end = at + items.size();
  // An item as DrawItem{} is (its defaults, written out), named for `object`, with that sprite and
  // text (none when null); what is kept of the last frame's is the strings' room, and a name
  // already there is not copied again.
  [[gnu::always_inline]] DrawItem& next(const std::string& object, const std::string* sprite = nullptr,
                                        const std::string* text = nullptr) {
    if (at == end) {
      items.emplace_back();
      at = items.data() + n;
      end = items.data() + items.size();
    }
    ++n;
    DrawItem& d = *at++;
    same(d.object, &object);
    same(d.sprite, sprite);
    same(d.text, text);
    // The plain fields after the texts, where the caller's own writes of them follow straight on:
    // the compiler then leaves out the defaults they replace.
    d.kind = DrawItem::Kind::rect;
    d.world = false;
    d.box = {};
    d.angle = 0;
    d.flip_x = d.flip_y = false;
    d.colour = {};
    d.font_size = 0;
    d.align_x = d.align_y = 0.5f;
    d.wrap = true;
    return d;
  }
  void finish() { items.resize(n); }
};

void draw_ui(const GameObject& o, const Parts& parts, const ScreenBox& box, float scale, ItemWriter& out) {
  auto rect = [&](ScreenBox b, Colour c, const std::string* sprite = nullptr) {
    DrawItem& d = out.next(o.name(), sprite);
    d.kind = sprite && !sprite->empty() ? DrawItem::Kind::sprite : DrawItem::Kind::rect;
    d.box = b;
    d.colour = c;
  };
  const Button* button = parts.button;
  const Colour look = !button                ? Colour{}
                      : button->interactable ? button->normal_colour.get()
                                             : button->disabled_colour.get();
  if (const Image* image = parts.image; live(image)) {
    rect(box, button ? tint(image->colour, look) : image->colour.get(), &image->sprite->name());
  } else if (live(button)) {
    rect(box, look);
  }
  if (const Slider* s = parts.slider; live(s)) {
    rect(box, s->background_colour);
    const float span = s->max_value - s->min_value;
    const float f = span > 0 ? std::clamp((s->value - s->min_value) / span, 0.0f, 1.0f) : 0;
    if (f > 0) rect({box.x, box.y, box.width * f, box.height}, s->fill_colour);
  }
  if (const Toggle* t = parts.toggle; live(t)) {
    rect(box, t->colour);
    if (t->is_on)
      rect({box.x + box.width * 0.2f, box.y + box.height * 0.2f, box.width * 0.6f, box.height * 0.6f}, t->mark_colour);
  }
  if (const Label* l = parts.label; live(l) && !l->text->empty()) {
    DrawItem& d = out.next(o.name(), nullptr, &l->text.get());
    d.kind = DrawItem::Kind::text;
    d.box = box;
    d.colour = l->colour;
    d.font_size = l->font_size * scale;
    align_of(l->alignment.get(), d.align_x, d.align_y);
    d.wrap = l->wrap;
  }
}

bool raycast_target(const Parts& p) {
  if (live(p.image)) return p.image->raycast_target;
  if (live(p.label) && p.label->raycast_target) return true;
  return live(p.button) || live(p.toggle) || live(p.slider);
}

// The object that a touch on `o` presses: `o` or its nearest ancestor whose type has a press.
GameObject* press_handler(GameObject* o) {
  for (; o; o = o->parent()) {
    for (const auto& c : o->components())
      if (c->type().press) return o;
    if (o->get_component<Canvas>()) return nullptr;
  }
  return nullptr;
}

bool pressable(const GameObject& o) {
  if (const Button* b = o.get_component<Button>()) return b->pressable();
  if (const Toggle* t = o.get_component<Toggle>()) return t->pressable();
  return o.active_in_hierarchy();
}

// Clockwise screen degrees of a rotation about Z.
float screen_angle(Quat q) {
  const Vec3 x = q * Vec3{1, 0, 0};
  return static_cast<float>(-std::atan2(x.y, x.x) * 180.0 / M_PI);
}

std::string pixel_text(float x, float y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%g, %g)", std::round(x * 10) / 10, std::round(y * 10) / 10);
  return buf;
}

}  // namespace

bool Toggle::pressable() const { return interactable && enabled() && object().active_in_hierarchy(); }

void Toggle::press() {
  if (pressable()) is_on = !is_on;
}

void CameraFollow::late_update() {
  const Vec3 to = target->position();
  Vec2 lo = bounds_min, hi = bounds_max, half;
  if (const Camera* cam = object().get_component<Camera>())
    half = {cam->orthographic_size * cam->aspect, cam->orthographic_size};
  auto axis = [](float want, float min, float max, float h) {
    return min + h > max - h ? (min + max) / 2 : std::clamp(want, min + h, max - h);
  };
  Transform& t = object().transform();
  t.set_position(
      {axis(to.x + offset.x, lo.x, hi.x, half.x), axis(to.y + offset.y, lo.y, hi.y, half.y), t.position().z});
}

const Canvas* canvas_of(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (const Canvas* c = parts_of(*o).canvas) return c;
  return nullptr;
}

std::optional<ScreenBox> screen_box(const GameObject& object, float width, float height) {
  std::vector<const GameObject*> chain;
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &object; o && !canvas; o = o->parent()) {
    chain.push_back(o);
    canvas = parts_of(*o).canvas;
  }
  if (!canvas) return std::nullopt;
  const CanvasFit fit = fit_canvas(*canvas, width, height);
  CanvasRect r = fit.rect;
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
    if (const RectTransform* t = parts_of(**it).rect) r = place(*t, r);
  return to_screen(r, fit, height);
}

Vec2 tap_screen(const Game& game) {
  // Found by the pass kept while the structure stays: a live page asks every frame.
  const Canvas* canvas = world_of(game).tap_canvas;
  if (!canvas) return {1920, 1080};
  const Vec2 reference = canvas->reference_resolution;
  return {std::max(1.0f, reference.x), std::max(1.0f, reference.y)};
}

Vec2 pointer_pixels(const Game& game, Vec2 at) {
  const float height = static_cast<float>(game.screen().height), k = height / tap_screen(game).y;
  return {at.x * k, height - at.y * k};
}

void draw_list(const Game& game, int width, int height, DrawList& list) {
  list.width = width;
  list.height = height;
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  // Kept between frames so that a frame's list allocates nothing once the scene has settled.
  World& world = world_of(game);
  Vec3 centre;
  float half_height = 0;
  if (const Camera* camera = first_camera(world, centre)) {
    list.background = camera->background;
    half_height = camera->orthographic_size;
  } else {
    // No camera: the extent of what the world draws, with a margin of one unit.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    game.for_each_object([&](const GameObject& o) {
      if (!o.active_in_hierarchy() || o.destroying() || canvas_of(o) || !finite(o.transform().position())) return;
      if (!parts_of(o).sprite && !o.get_component<ColliderPart>()) return;
      const Vec3 p = o.transform().position();
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    });
    if (x0 > x1) x0 = x1 = y0 = y1 = 0;
    centre = {(x0 + x1) / 2, (y0 + y1) / 2, 0};
    half_height = std::max((y1 - y0) / 2, (x1 - x0) / 2 * h / w) + 1;
    list.background = Camera().background;
  }
  list.pixels_per_unit = h / (2 * half_height);
  list.min_x = centre.x - w / 2 / list.pixels_per_unit;
  list.max_y = centre.y + half_height;

  // Equal orders in hierarchy order; the orders are read and checked in one pass.
  auto& sprites = world.sprites;
  bool sorted = true;
  std::uint64_t last = 0;
  for (WorldSprite& ws : sprites) {
    ws.key = WorldSprite::key_of(ws.sprite->order_in_layer, static_cast<std::uint32_t>(ws.key));
    sorted = sorted && ws.key >= last;
    last = ws.key;
  }
  if (!sorted)
    std::sort(sprites.begin(), sprites.end(), [](const WorldSprite& a, const WorldSprite& b) { return a.key < b.key; });
  ItemWriter out{list.items};
  const std::uint64_t now = game.transforms_version();
  // Held here: the items' floats written below might be these, as far as the compiler can tell.
  const float ppu = list.pixels_per_unit, min_x = list.min_x, max_y = list.max_y;
  for (const WorldSprite& ws : sprites) {
    const GameObject* o = ws.object;
    const SpriteRenderer* s = ws.sprite;
    const auto [p, q, k] = o->transform().world(now);
    if (!finite(p)) continue;
    DrawItem& d = out.next(o->name(), &s->sprite->name());
    d.kind = s->sprite->is_set() ? DrawItem::Kind::sprite : DrawItem::Kind::rect;
    d.world = true;
    const float bw = std::fabs(s->size->x * k.x) * ppu, bh = std::fabs(s->size->y * k.y) * ppu;
    const float cx = (p.x - min_x) * ppu, cy = (max_y - p.y) * ppu;
    d.box = {cx - bw / 2, cy - bh / 2, bw, bh};
    d.angle = q.unturned() ? 0.0f : screen_angle(q);
    d.flip_x = s->flip_x != (k.x < 0);
    d.flip_y = s->flip_y != (k.y < 0);
    d.colour = s->colour;
  }
  walk_canvases(world, w, h, [&](const GameObject& o, const Parts& parts, const ScreenBox& box, float scale) {
    draw_ui(o, parts, box, scale, out);
  });
  out.finish();
}

ScreenVersion screen_version(const Game& game) {
  return {game.structure_version(), game.transforms_version(), looks_version()};
}

DrawList draw_list(const Game& game, int width, int height) {
  DrawList list;
  draw_list(game, width, height, list);
  return list;
}

Hit hit_at(const Game& game, float x, float y) {
  const Vec2 screen = tap_screen(game);
  Hit hit;
  walk_canvases(world_of(game), screen.x, screen.y,
                [&](const GameObject& o, const Parts& parts, const ScreenBox& box, float) {
                  if (box.contains(x, y) && raycast_target(parts)) hit.target = const_cast<GameObject*>(&o);
                });
  hit.handler = press_handler(hit.target);
  hit.pressed = hit.handler && pressable(*hit.handler);
  return hit;
}

std::optional<Hit> hit_at_centre(const Game& game, const GameObject& object, Vec2& at) {
  const Vec2 screen = tap_screen(game);
  const std::optional<ScreenBox> box = screen_box(object, screen.x, screen.y);
  if (!box) return std::nullopt;
  at = {box->centre_x(), box->centre_y()};
  return hit_at(game, at.x, at.y);
}

std::string received(const Hit& hit) {
  if (!hit.target) return "nothing";
  std::string out = "\"" + hit.target->name() + "\"";
  if (hit.handler && hit.handler != hit.target) out += " (part of \"" + hit.handler->name() + "\")";
  if (hit.handler && !hit.pressed) out += ", which cannot be pressed now";
  if (!hit.handler) out += ", which takes no press";
  return out;
}

std::string unreachable_reason(const Game& game, const GameObject& button) {
  if (!canvas_of(button)) return {};
  if (!button.active_in_hierarchy()) return "it is hidden";
  if (!pressable(button)) return "it is not interactable";
  const Vec2 screen = tap_screen(game);
  const ScreenBox box = *screen_box(button, screen.x, screen.y);
  const float x = box.centre_x(), y = box.centre_y();
  const std::string at = pixel_text(x, y);
  if (!(x >= 0 && x < screen.x && y >= 0 && y < screen.y))
    return "it is off screen: its centre " + at + " lies outside the " +
           pixel_text(screen.x, screen.y).substr(1, std::string::npos) + " screen";
  const Hit hit = hit_at(game, x, y);
  if (hit.handler == &button) return {};
  if (!hit.target) return "a tap at its centre " + at + " reaches nothing";
  std::string what = "a tap at its centre " + at + " reaches \"" + hit.target->name() + "\"";
  if (hit.handler && hit.handler != hit.target) what += " (part of \"" + hit.handler->name() + "\")";
  return what;
}

namespace {

void check_unit(const FieldValues& fields, const char* key, const SceneFail& fail) {
  if (const json* v = fields.find(key))
    for (const json& n : *v)
      if (n.get<double>() < 0 || n.get<double>() > 1) fail(key, "each part is from 0 to 1, found " + v->dump());
}

Vec2 vec2_of(const FieldValues& fields, const char* key, Vec2 fallback) {
  const json* v = fields.find(key);
  return v ? Vec2{(*v)[0].get<float>(), (*v)[1].get<float>()} : fallback;
}

void check_rect(const FieldValues& fields, const SceneLookup& scene, const SceneFail& fail) {
  check_unit(fields, "anchor_min", fail);
  check_unit(fields, "anchor_max", fail);
  const RectTransform d;
  const Vec2 lo = vec2_of(fields, "anchor_min", d.anchor_min), hi = vec2_of(fields, "anchor_max", d.anchor_max);
  if (lo.x > hi.x || lo.y > hi.y) fail("anchor_min", "lies above or right of anchor_max");
  // Between equal anchors the size is the rectangle's; across stretched anchors it is added to their
  // distance, where a negative one insets.
  const Vec2 size = vec2_of(fields, "size", d.size);
  if ((lo.x == hi.x && size.x < 0) || (lo.y == hi.y && size.y < 0))
    fail("size", "a rectangle's size may not be negative");
  std::string up = scene.parent_of(scene.checked_object());
  bool canvas = false;
  for (; !up.empty() && !canvas; up = scene.parent_of(up))
    for (const TypeInfo* t : scene.types_on(up)) canvas = canvas || t->name == "Canvas";
  for (const TypeInfo* t : scene.types_on(scene.checked_object())) canvas = canvas || t->name == "Canvas";
  if (!canvas) fail("", "a rectangle lays out on a canvas: \"" + scene.checked_object() + "\" stands under none");
}

void check_canvas(const FieldValues& fields, const SceneLookup& scene, const SceneFail& fail) {
  if (const json* v = fields.find("reference_resolution"))
    if (!((*v)[0].get<double>() >= 1 && (*v)[1].get<double>() >= 1))
      fail("reference_resolution", "is at least 1 × 1 pixels");
  if (const json* v = fields.find("match"); v && !(v->get<double>() >= 0 && v->get<double>() <= 1))
    fail("match", "is from 0 (the width) to 1 (the height)");
  for (std::string up = scene.parent_of(scene.checked_object()); !up.empty(); up = scene.parent_of(up))
    for (const TypeInfo* t : scene.types_on(up))
      if (t->name == "Canvas")
        fail("reference_resolution", "a canvas may not stand inside another canvas (\"" + up + "\")");
}

void check_sprite_renderer(const FieldValues& fields, const SceneLookup&, const SceneFail& fail) {
  const Vec2 size = vec2_of(fields, "size", SpriteRenderer().size);
  if (size.x < 0 || size.y < 0) fail("size", "a sprite's size may not be negative");
}

void check_follow(const FieldValues& fields, const SceneLookup&, const SceneFail& fail) {
  const CameraFollow d;
  const Vec2 lo = vec2_of(fields, "bounds_min", d.bounds_min), hi = vec2_of(fields, "bounds_max", d.bounds_max);
  if (lo.x > hi.x || lo.y > hi.y) fail("bounds_min", "lies above or right of bounds_max");
}

}  // namespace

void register_screen(Registry& r) {
  r.add<Canvas>()
      .role(static_cast<int>(ScreenRole::canvas))
      .doc("a screen-space overlay for the UI objects under it, laid out at a reference resolution")
      .field("reference_resolution", &Canvas::reference_resolution, "pixels the layout is made for")
      .field("match", &Canvas::match, "0 scales by the width, 1 by the height, between them a blend")
      .check_scene(check_canvas);
  r.add<RectTransform>()
      .role(static_cast<int>(ScreenRole::rect))
      .doc("a UI object's rectangle in its parent's, in reference pixels, y up")
      .field("anchor_min", &RectTransform::anchor_min, "lower-left anchor, a fraction of the parent's rectangle")
      .field("anchor_max", &RectTransform::anchor_max, "upper-right anchor")
      .field("pivot", &RectTransform::pivot, "the point of the rectangle placed at position, a fraction of it")
      .field("position", &RectTransform::position, "of the pivot from the point it picks between the anchors")
      .field("size", &RectTransform::size, "added to the distance between the anchors")
      .check_scene(check_rect);
  r.add<Image>()
      .role(static_cast<int>(ScreenRole::image))
      .doc("a sprite, or a plain colour, filling its rectangle")
      .field("sprite", &Image::sprite)
      .field("colour", &Image::colour, "the sprite's tint, or the colour")
      .field("raycast_target", &Image::raycast_target, "whether taps stop at it");
  r.add<Toggle>()
      .role(static_cast<int>(ScreenRole::toggle))
      .doc("an on/off switch; a press flips it")
      .field("is_on", &Toggle::is_on)
      .field("interactable", &Toggle::interactable)
      .field("colour", &Toggle::colour, "the box")
      .field("mark_colour", &Toggle::mark_colour, "the mark inside the box while on")
      .on_press(&Toggle::press);
  r.add<SpriteRenderer>()
      .role(static_cast<int>(ScreenRole::sprite))
      .doc("a sprite, or a plain colour, in the world")
      .field("sprite", &SpriteRenderer::sprite)
      .field("colour", &SpriteRenderer::colour, "the sprite's tint, or the colour")
      .field("size", &SpriteRenderer::size, "world units before the object's scale")
      .field("order_in_layer", &SpriteRenderer::order_in_layer, "higher draws later")
      .field("flip_x", &SpriteRenderer::flip_x)
      .field("flip_y", &SpriteRenderer::flip_y)
      .check_scene(check_sprite_renderer);
  r.add<CameraFollow>()
      .doc("keeps its object (a camera) on a target, within bounds")
      .field("target", &CameraFollow::target)
      .field("offset", &CameraFollow::offset, "added to the target's position")
      .field("bounds_min", &CameraFollow::bounds_min, "lower-left corner of what the view may show")
      .field("bounds_max", &CameraFollow::bounds_max, "upper-right corner")
      .check_scene(check_follow);
}

json Codec<Vec2>::schema() {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}};
}
void Codec<Vec2>::check(const json& j, const CheckContext&) {
  if (!j.is_array() || j.size() != 2) bad_value("two numbers [x, y]", j);
  for (const json& n : j) check_float(n, "two numbers [x, y]");
}
void Codec<Vec2>::read(Vec2& v, const json& j, const ReadContext&) { v = {j[0].get<float>(), j[1].get<float>()}; }
json Codec<Vec2>::write(const Vec2& v) { return json::array({v.x, v.y}); }

}  // namespace gv
