#pragma once
// The screen: what the player sees and where a finger lands.
//
// UI objects live under a `Canvas`, a screen-space overlay laid out at a reference resolution and
// scaled to the screen. Each carries a `RectTransform` placed in its parent's rectangle as game UI
// toolkits do (anchors, pivot, position, size; y up, in reference pixels); an object under a
// canvas without one fills its parent's rectangle. Draw order is hierarchy order, depth first: a
// later sibling draws over an earlier one and a child over its parent.
//
// The world is seen through the first live `Camera` (orthographic: `orthographic_size` world units
// from the centre to the top edge of the screen, the screen's own width beside it); a scene without
// one is seen fitted to the extent of what it draws. `SpriteRenderer`s draw the world.
//
//   const DrawList list = draw_list(game, 1280, 720);   // the world, then the canvases
//   const Hit hit = hit_at(game, {960, 540});            // what a finger at the middle reaches
//
// Screen positions are pixels with the origin at the top left and y down, as pictures have them.
// Taps and pointer positions are in pixels of the first canvas's reference resolution
// (`tap_screen`), so a scenario's coordinates do not depend on the picture's size.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

class Game;

// The screen's kinds of part, as their registrations mark them (TypeInfo::role).
enum class ScreenRole : int { none, canvas, rect, image, button, slider, toggle, label, sprite, camera };

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(Vec2, Vec2) = default;
};

template <>
struct Codec<Vec2> {
  static std::string kind() { return "vector2"; }
  static json schema();
  static void check(const json& j, const CheckContext&);
  static void read(Vec2& v, const json& j, const ReadContext&);
  static json write(const Vec2& v);
  static void bind(Vec2&, const Component*, const char*) {}
};

// A screen-space overlay: its rectangle is the whole screen, measured in reference pixels scaled
// so that the reference width (`match` 0), height (`match` 1) or a blend between them fits.
class Canvas : public Part {
 public:
  static constexpr const char* class_name = "Canvas";
  Watched<Vec2> reference_resolution = Vec2{1920, 1080};
  Watched<float> match = 0.5f;
};

// A rectangle in the parent's: the anchors are fractions of the parent's rectangle (min lower left,
// max upper right); `size` is added to the distance between the anchors; the `pivot` (a fraction
// of this rectangle) sits at `position` from the point the pivot picks between the anchors.
class RectTransform : public Part {
 public:
  static constexpr const char* class_name = "RectTransform";
  Watched<Vec2> anchor_min = Vec2{0.5f, 0.5f};
  Watched<Vec2> anchor_max = Vec2{0.5f, 0.5f};
  Watched<Vec2> pivot = Vec2{0.5f, 0.5f};
  Watched<Vec2> position;
  Watched<Vec2> size = Vec2{100, 100};
};

// A sprite or a plain colour filling the rectangle; a raycast target stops taps.
class Image : public Part {
 public:
  static constexpr const char* class_name = "Image";
  Watched<AssetRef<Sprite>> sprite;
  Watched<Colour> colour;
  bool raycast_target = true;
};

// An on/off switch; a press flips it while it is interactable and its object active.
class Toggle : public Part {
 public:
  static constexpr const char* class_name = "Toggle";
  Watched<bool> is_on = false;
  Watched<bool> interactable = true;
  Watched<Colour> colour = Colour{1, 1, 1, 1};                // the box
  Watched<Colour> mark_colour = Colour{0.2f, 0.6f, 0.2f, 1};  // the mark inside while on
  void press();
  bool pressable() const;
  void state(StateOut& out) const override {
    out.flag("is_on", is_on);
    out.flag("pressable", pressable());
  }
};

// A sprite (or a plain colour) in the world, `size` world units across before the object's scale.
// Higher `order_in_layer` draws later; equal ones in hierarchy order.
class SpriteRenderer : public Part {
 public:
  static constexpr const char* class_name = "SpriteRenderer";
  Watched<AssetRef<Sprite>> sprite;
  Watched<Colour> colour;
  Watched<Vec2> size = Vec2{1, 1};
  Watched<std::int32_t> order_in_layer = 0;
  Watched<bool> flip_x = false, flip_y = false;
};

// Moves its object (a camera) to the target's position plus `offset` each late frame, keeping a
// camera's view within the bounds (its centre within them when the view is wider than they are).
class CameraFollow : public Part {
 public:
  static constexpr const char* class_name = "CameraFollow";
  Ref<Transform> target;
  Vec2 offset;
  Vec2 bounds_min{-1e6f, -1e6f};
  Vec2 bounds_max{1e6f, 1e6f};
  void late_update() override;
};

// An axis-aligned box on the screen: top-left corner, size; pixels, y down.
struct ScreenBox {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  float centre_x() const { return x + width / 2; }
  float centre_y() const { return y + height / 2; }
  friend bool operator==(ScreenBox, ScreenBox) = default;
};

// One thing drawn, in draw order. Plain data: a backend needs nothing else but the asset table for
// the sprites' pixels.
struct DrawItem {
  enum class Kind : std::uint8_t { rect, sprite, text };
  Kind kind = Kind::rect;
  bool world = false;  // seen through the camera (else on a canvas)
  std::string object;  // the object that draws it
  ScreenBox box;       // what it fills; a text's box is its label's rectangle
  float angle = 0;     // clockwise degrees about the box's centre (world items)
  bool flip_x = false, flip_y = false;
  Colour colour;
  std::string sprite;                    // sprite items: the sprite's name
  std::string text;                      // text items
  float font_size = 0;                   // pixels
  float align_x = 0.5f, align_y = 0.5f;  // 0 left / top, 0.5 centre, 1 right / bottom
  bool wrap = true;
  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

struct DrawList {
  int width = 0, height = 0;  // pixels
  Colour background;
  std::vector<DrawItem> items;
  // Where a world point is on this screen, and how many pixels a world unit takes.
  float min_x = 0, max_y = 0, pixels_per_unit = 1;
};

// The draw list of the current frame at a screen of `width` × `height` pixels.
DrawList draw_list(const Game& game, int width, int height);
// The same into `list`, reusing its storage: a renderer that keeps one list allocates nothing per
// frame once the scene has settled.
void draw_list(const Game& game, int width, int height, DrawList& list);

// What a draw list is made of changes only when this does: the game's structure (objects, their
// components, activity and enabled flags), any transform, or any drawn field (watched.hpp). A
// renderer that keeps its last picture compares it instead of making the list again.
struct ScreenVersion {
  std::uint64_t structure = 0, transforms = 0, looks = 0;
  friend bool operator==(const ScreenVersion&, const ScreenVersion&) = default;
};
ScreenVersion screen_version(const Game& game);

// The screen that taps and pointer positions are measured on: the first canvas's reference
// resolution, 1920 × 1080 without a canvas.
Vec2 tap_screen(const Game& game);

// Where a point of the tap screen is on the engine's screen (`Game::screen()`), as its input holds
// the pointer: pixels from the lower left, the tap screen scaled to the screen's height.
Vec2 pointer_pixels(const Game& game, Vec2 at);

// The canvas an object stands under (itself included), or null.
const Canvas* canvas_of(const GameObject& object);

// An object's rectangle on a screen of `width` × `height`; none when it stands under no canvas.
std::optional<ScreenBox> screen_box(const GameObject& object, float width, float height);

// What a touch at a point of the tap screen reaches: the topmost raycast target there (null when
// none), and the object whose press it makes (the target or its nearest ancestor that can be
// pressed; null when none). `pressed` tells whether that press does anything now.
struct Hit {
  GameObject* target = nullptr;
  GameObject* handler = nullptr;
  bool pressed = false;
};
Hit hit_at(const Game& game, float x, float y);
// The same for the centre of an object's rectangle on the tap screen; none when it stands under no
// canvas. `at` receives the point.
std::optional<Hit> hit_at_centre(const Game& game, const GameObject& object, Vec2& at);
// What a touch received, in words: "nothing", or the target's name, with the object that takes its
// press when that is another, and whether that press does anything now.
std::string received(const Hit& hit);

// Why a press of this object would not reach it as a tap at its centre does, or empty when it
// would (and for objects under no canvas, which nothing can cover).
std::string unreachable_reason(const Game& game, const GameObject& button);

void register_screen(Registry& r);

}  // namespace gv
