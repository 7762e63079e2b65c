/*
 * Draws the art with Cairo, packs it into one texture and writes the matching asset list. arts()
 * is the table of pictures, layout() gives each entry a place, and draw_sprite_sheet() and
 * sheet_sprites() both read those two by the same index, which keeps pixels and rectangles in
 * step. The three tables are built once, on first use, and then shared. Cairo measures from the
 * top and the published rectangles from the bottom, so both outputs flip y using the same sheet
 * height.
 */
#include "sprite_sheet.hpp"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace gv::art {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Room for sixteen 32-pixel cells in a row. Changing it moves sprites, so the picture and the
// asset list must then be made again together.
constexpr int kSheetWidth = 512;

// Drawing in a sprite's own box: origin top left, y down, `w` by `h` pixels.
using Draw = std::function<void(cairo_t*, double w, double h)>;

struct Art {
  const char* name;
  int width, height;
  Draw draw;
};

// Takes 0xRRGGBB: 0xF2C230 becomes 242/255, 194/255 and 48/255.
void colour(cairo_t* cr, std::uint32_t rgb, double a = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, a);
}

// Only adds to the path. The new sub-path stops Cairo from joining the arc to the previous point,
// so several circles can be gathered and painted by one fill.
void circle(cairo_t* cr, double x, double y, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
}

// Four quarter arcs, clockwise from the top right. Cairo joins each arc to the end of the one
// before with a straight line, which gives the right, bottom and left sides; closing the path
// gives the top.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

using Line = std::initializer_list<std::pair<double, double>>;

// Starts with a move, so several lines can be gathered in one path and stroked together, as tile()
// does.
void polyline(cairo_t* cr, Line points) {
  bool first = true;
  for (auto [x, y] : points) {
    (first ? cairo_move_to : cairo_line_to)(cr, x, y);
    first = false;
  }
}

void polygon(cairo_t* cr, Line points) {
  polyline(cr, points);
  cairo_close_path(cr);
}

// Fills the current path, outlined in `line` when it is given.
void fill(cairo_t* cr, std::uint32_t rgb, std::uint32_t line = 0, double width = 1.5) {
  colour(cr, rgb);
  // 0 means no outline, so pure black cannot be asked for as an outline colour.
  if (!line) return cairo_fill(cr);
  // The plain cairo_fill clears the path, which the stroke still needs. The stroke is centred on
  // the edge, so half its width falls outside: a circle of radius 13 with a line of 2 reaches 14.
  cairo_fill_preserve(cr);
  colour(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void stroke(cairo_t* cr, std::uint32_t rgb, double width) {
  colour(cr, rgb);
  cairo_set_line_width(cr, width);
  // The round cap stays set for the rest of the sprite, until draw_sprite_sheet restores the
  // context.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void star_path(cairo_t* cr, double cx, double cy, double outer, double inner) {
  for (int i = 0; i < 10; ++i) {
    // Ten points, 36 degrees apart, starting straight up because y points down. Even points lie on
    // the outer radius, odd ones on the inner: with centre (16, 17) and outer 15 the first tip is
    // at (16, 2).
    const double angle = -kPi / 2 + i * kPi / 5;
    const double r = i % 2 ? inner : outer;
    (i ? cairo_line_to : cairo_move_to)(cr, cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  cairo_close_path(cr);
}

constexpr std::uint32_t kOutline = 0x1B2A41;

// The hero: a round-headed runner in a blue tunic. `stride` swings the legs (-1 to 1), `air`
// tucks them for a jump.
void hero(cairo_t* cr, double stride, bool air) {
  const double hip_x = 16, hip_y = 21;
  // On the ground a leg is one line to y 30, its foot 6 pixels off the hip at full swing. In the
  // air it is two short lines that end at y 27.
  const auto leg = [&](double swing, std::uint32_t shade) {
    cairo_move_to(cr, hip_x, hip_y);
    if (air)
      cairo_line_to(cr, hip_x + swing * 4, 25), cairo_line_to(cr, hip_x + swing * 4 + 3, 27);
    else
      cairo_line_to(cr, hip_x + swing * 6, 30);
    stroke(cr, shade, 4);
  };
  // The legs swing opposite ways: stride 1 puts the feet at x 10 and 22. The darker leg goes first
  // to look further away, and the tunic then covers the hip. In the air an extra 1 spreads them,
  // so stride 0.6 swings by 1.6 each way.
  leg(-stride - (air ? 1 : 0), 0x2B3A55);
  leg(stride + (air ? 1 : 0), 0x3A4B6A);
  rounded(cr, 10, 12, 12, 11, 3);  // tunic
  fill(cr, 0x3A7BD5, kOutline);
  cairo_move_to(cr, 12, 15);  // arm, swinging against the legs
  cairo_line_to(cr, 16 - stride * 5, air ? 10 : 20);
  stroke(cr, 0xF5C99B, 3);
  circle(cr, 16, 8, 6);  // head
  fill(cr, 0xF5C99B, kOutline);
  cairo_move_to(cr, 10, 6);  // hair
  cairo_curve_to(cr, 11, 0.5, 21, 0.5, 22, 6);
  cairo_close_path(cr);
  fill(cr, 0x6B3E1F);
  circle(cr, 19, 8, 1.2);  // eye, looking right
  fill(cr, kOutline);
}

// The coordinates are fixed for a 32 by 32 cell, which is why the size goes unused here and in the
// other small sprites. A different size in the table would crop the picture or leave a gap, not
// scale it.
void coin(cairo_t* cr, double, double) {
  circle(cr, 16, 16, 13);
  fill(cr, 0xF2C230, 0xB07F14, 2);
  circle(cr, 16, 16, 8.5);
  colour(cr, 0xC8961E);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_rectangle(cr, 14.5, 11, 3, 10);
  fill(cr, 0xC8961E);
  circle(cr, 11, 10, 2.5);
  fill(cr, 0xFFF4B0);
}

void diamond(cairo_t* cr, double, double) {
  // The outlined body comes first and the lighter facets are painted over it; the other order
  // would hide them.
  polygon(cr, {{8, 4}, {24, 4}, {30, 12}, {16, 30}, {2, 12}});
  fill(cr, 0x2FA8D0, 0x1A6F8F);
  polygon(cr, {{8, 4}, {24, 4}, {30, 12}, {2, 12}});
  fill(cr, 0x8BE3FA);
  polygon(cr, {{2, 12}, {16, 12}, {16, 30}});
  fill(cr, 0x5FD3F3);
  polygon(cr, {{10, 6}, {14, 6}, {11, 10}});
  fill(cr, 0xFFFFFF);
}

void star(cairo_t* cr, double, double) {
  star_path(cr, 16, 17, 15, 6.5);
  fill(cr, 0xFFD93D, 0xC98F00, 2);
  star_path(cr, 14, 14, 5, 2.2);
  fill(cr, 0xFFF3B0);
}

void star_empty(cairo_t* cr, double, double) {
  star_path(cr, 16, 17, 15, 6.5);
  fill(cr, 0x5A6275, 0x2E3442, 2);
}

void key(cairo_t* cr, double, double) {
  circle(cr, 9, 16, 7);
  circle(cr, 9, 16, 3);
  // Both circles are one path drawn in the same direction, so the default winding rule would fill
  // the inner one. Even-odd leaves it as the hole in the key's head.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  fill(cr, 0xF2C230, 0x9C7414);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_rectangle(cr, 15, 14, 15, 4);
  cairo_rectangle(cr, 22, 18, 3, 5);
  cairo_rectangle(cr, 27, 18, 3, 7);
  fill(cr, 0xF2C230, 0x9C7414, 1);
}

void heart(cairo_t* cr, double, double) {
  // Runs from the bottom tip up the left lobe to the notch at (16, 10), then down the right lobe
  // back to the tip.
  cairo_move_to(cr, 16, 28);
  cairo_curve_to(cr, 2, 18, 2, 6, 9, 5);
  cairo_curve_to(cr, 13, 5, 15, 8, 16, 10);
  cairo_curve_to(cr, 17, 8, 19, 5, 23, 5);
  cairo_curve_to(cr, 30, 6, 30, 18, 16, 28);
  fill(cr, 0xE03040, 0x8A1422, 2);
  circle(cr, 10, 10, 2.2);
  fill(cr, 0xFFB0B8);
}

void dust(cairo_t* cr, double, double) {
  // White fades from opaque at the centre to nothing at radius 15, the radius of the circle filled
  // below, so no edge shows. Being white, it takes the colour of a tint unchanged.
  cairo_pattern_t* p = cairo_pattern_create_radial(16, 16, 0, 16, 16, 15);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
  cairo_set_source(cr, p);
  circle(cr, 16, 16, 15);
  cairo_fill(cr);
  // The context holds its own reference to a pattern set as source; this gives up the one made
  // here.
  cairo_pattern_destroy(p);
}

void bullet(cairo_t* cr, double, double) {
  cairo_save(cr);
  cairo_translate(cr, 16, 16);
  cairo_scale(cr, 13, 5);
  circle(cr, 0, 0, 1);
  // Restoring before the fill undoes the 13 by 5 scale but keeps the ellipse already in the path,
  // so the outline has the same width all round.
  cairo_restore(cr);
  fill(cr, 0xFF8A20, 0xB04A00);
  circle(cr, 21, 15, 3);
  fill(cr, 0xFFF0A0);
}

void lock(cairo_t* cr, double, double) {
  // The shackle's ends stop at y 13, the top of the body, which is drawn afterwards and covers
  // their round caps.
  cairo_arc(cr, 16, 13, 7, kPi, 2 * kPi);
  stroke(cr, 0x9AA2B1, 3.5);
  rounded(cr, 6, 13, 20, 16, 3);
  fill(cr, 0xF2C230, 0x8A6410);
  circle(cr, 16, 20, 2.5);
  cairo_rectangle(cr, 15, 20, 2, 5);
  fill(cr, 0x5E3A17);
}

// Shared by the shut and the open chest, so the box sits in the same place in both sprites.
void chest_body(cairo_t* cr) {
  cairo_rectangle(cr, 3, 15, 26, 14);
  fill(cr, 0x8B5A2B, 0x4A2A10);
  cairo_rectangle(cr, 3, 15, 26, 3);
  fill(cr, 0x5E3A17);
}

void chest(cairo_t* cr, double, double) {
  chest_body(cr);
  rounded(cr, 3, 6, 26, 11, 4);  // the lid, shut
  fill(cr, 0xA86B35, 0x4A2A10);
  cairo_rectangle(cr, 13, 13, 6, 7);
  fill(cr, 0xF2C230, 0x8A6410, 1);
}

void chest_open(cairo_t* cr, double, double) {
  cairo_rectangle(cr, 5, 13, 22, 4);  // the coins inside
  fill(cr, 0xF2C230);
  chest_body(cr);
  polygon(cr, {{3, 14}, {29, 14}, {25, 2}, {7, 2}});  // the lid, thrown back
  fill(cr, 0x6E4520, 0x4A2A10);
  // Drawn last, so that the coins, centred at y 12, lie over the lower edge of the lid at y 14.
  for (double x : {9.0, 16.0, 23.0}) {
    circle(cr, x, 12, 2.5);
    fill(cr, 0xFFE680);
  }
}

void door(cairo_t* cr, double, double) {
  cairo_move_to(cr, 5, 31);
  cairo_line_to(cr, 5, 12);
  // The half circle runs from (5, 12) over the top to (27, 12), exactly where the straight sides
  // end.
  cairo_arc(cr, 16, 12, 11, kPi, 2 * kPi);
  cairo_line_to(cr, 27, 31);
  cairo_close_path(cr);
  fill(cr, 0x8B5A2B, 0x3E220C, 2);
  for (double x : {12.0, 20.0}) {
    cairo_move_to(cr, x, 4);
    cairo_line_to(cr, x, 31);
    stroke(cr, 0x5E3A17, 1.2);
  }
  circle(cr, 22, 19, 1.8);
  fill(cr, 0xF2C230);
}

void gate(cairo_t* cr, double, double) {
  for (double x : {5.0, 12.0, 19.0, 26.0}) {
    cairo_move_to(cr, x, 31);
    cairo_line_to(cr, x, 6);
    stroke(cr, 0x5A6275, 3);
    polygon(cr, {{x - 2.5, 7}, {x, 1}, {x + 2.5, 7}});
    fill(cr, 0x8A93A6);
  }
  // The two rails are separate moves in one path, stroked once, and come after the bars so that
  // they cross in front.
  cairo_move_to(cr, 2, 12);
  cairo_line_to(cr, 30, 12);
  cairo_move_to(cr, 2, 25);
  cairo_line_to(cr, 30, 25);
  stroke(cr, 0x3C4352, 3);
}

void enemy_walker(cairo_t* cr, double, double) {
  for (double x : {10.0, 22.0}) {
    rounded(cr, x - 4, 25, 8, 5, 2);
    fill(cr, 0x4A1414);
  }
  cairo_move_to(cr, 3, 27);
  cairo_curve_to(cr, 2, 6, 30, 6, 29, 27);
  cairo_close_path(cr);
  fill(cr, 0xD2403A, 0x6A1414, 2);
  for (double x : {12.0, 21.0}) {
    circle(cr, x, 16, 3.5);
    fill(cr, 0xFFFFFF);
    // The pupils sit one pixel left of the eyes' centres, so this creature looks left, while the
    // hero looks right.
    circle(cr, x - 1, 17, 1.6);
    fill(cr, kOutline);
  }
  cairo_move_to(cr, 9, 11);  // frowning brows
  cairo_line_to(cr, 14, 13);
  cairo_move_to(cr, 24, 11);
  cairo_line_to(cr, 19, 13);
  stroke(cr, 0x4A1414, 1.5);
}

void enemy_flyer(cairo_t* cr, double, double) {
  // One wing mirrored about x 16: side 1 puts its tips at x 31, side -1 at x 1. The body comes
  // after and hides the roots.
  for (int side : {-1, 1}) {
    polygon(cr, {{16 + side * 5, 15}, {16 + side * 15, 5}, {16 + side * 13, 16}, {16 + side * 15, 22}});
    fill(cr, 0xB59BE8, 0x4E3A86, 1);
  }
  circle(cr, 16, 17, 8);
  fill(cr, 0x7B5CC4, 0x3B2870, 2);
  circle(cr, 19, 15, 2.5);
  fill(cr, 0xFFE14D);
  polygon(cr, {{13, 22}, {16, 27}, {19, 22}});
  fill(cr, 0xF29A38);
}

void boss(cairo_t* cr, double, double) {
  for (int side : {-1, 1}) {  // horns
    // The boss has a 64 by 64 box, so its mirrored parts are measured from x 32.
    polygon(cr, {{32 + side * 10, 16}, {32 + side * 26, 1}, {32 + side * 18, 20}});
    fill(cr, 0xE8DCC0, 0x6B5B3A);
  }
  cairo_move_to(cr, 6, 62);
  cairo_curve_to(cr, 0, 14, 64, 14, 58, 62);
  cairo_close_path(cr);
  fill(cr, 0x3B2E4A, 0x150E1F, 2.5);
  cairo_move_to(cr, 18, 62);
  cairo_curve_to(cr, 18, 38, 46, 38, 46, 62);
  // The belly's path is left open; a fill closes it with a straight line along the bottom.
  fill(cr, 0x5A4870);  // belly
  for (int side : {-1, 1}) {
    polygon(cr, {{32 + side * 4, 30}, {32 + side * 16, 25}, {32 + side * 14, 34}});
    fill(cr, 0xFF5A1F);
  }
  polygon(cr, {{22, 42}, {42, 42}, {38, 48}, {26, 48}});  // mouth
  fill(cr, 0x150E1F);
  for (double x : {27.0, 32.0, 37.0}) {
    polygon(cr, {{x - 2, 42}, {x + 2, 42}, {x, 46}});
    fill(cr, 0xFFFFFF);
  }
}

void spikes(cairo_t* cr, double, double) {
  cairo_rectangle(cr, 0, 26, 32, 6);
  fill(cr, 0x4A5060);
  // Four spikes, 8 pixels apart, fill the 32-pixel cell, each with half a pixel free on either
  // side. Cells set next to each other therefore carry on the same spacing.
  for (double x : {0.0, 8.0, 16.0, 24.0}) {
    polygon(cr, {{x + 0.5, 27}, {x + 4, 6}, {x + 7.5, 27}});
    fill(cr, 0xC8CED8, 0x5A6275, 1);
  }
}

void flag(cairo_t* cr, double, double) {
  cairo_rectangle(cr, 6, 2, 3, 29);
  fill(cr, 0x8A93A6, 0x3C4352, 1);
  cairo_move_to(cr, 9, 3);
  cairo_curve_to(cr, 16, 0, 20, 8, 29, 5);
  cairo_line_to(cr, 29, 17);
  cairo_curve_to(cr, 20, 20, 16, 12, 9, 15);
  cairo_close_path(cr);
  fill(cr, 0x3FBF5F, 0x1E6B30);
  rounded(cr, 3, 28, 9, 4, 1.5);
  fill(cr, 0x3C4352);
}

void platform(cairo_t* cr, double w, double h) {
  rounded(cr, 1, 1, w - 2, h - 2, 4);
  fill(cr, 0xA86B35, 0x4A2A10, 2);
  cairo_rectangle(cr, 3, 3, w - 6, 3);
  fill(cr, 0xC98C4E);
  // Joints between planks, one each 16 pixels and none on the right edge: a width of 64 gives x
  // 16, 32 and 48.
  for (double x = 16; x < w; x += 16) {
    cairo_move_to(cr, x, 3);
    cairo_line_to(cr, x, h - 3);
    stroke(cr, 0x5E3A17, 1);
  }
}

// Ground tiles: a top layer over a body, then a pattern of the zone.
void tile(cairo_t* cr, std::uint32_t body, std::uint32_t top, std::uint32_t mark, int zone) {
  cairo_rectangle(cr, 0, 0, 32, 32);
  fill(cr, body);
  cairo_rectangle(cr, 0, 0, 32, 7);
  fill(cr, top);
  // The zone picks the pattern only; the colours come from the caller. A number other than 1 or 2
  // draws the cracks.
  if (zone == 1) {
    // Teeth of grass 6 pixels wide, from x 2 to exactly 32, gathered into one path and filled in
    // the colour of the top layer.
    for (double x = 2; x < 32; x += 6) polygon(cr, {{x, 7}, {x + 3, 11}, {x + 6, 7}});
    fill(cr, top);
    for (auto [x, y] : {std::pair{8.0, 18.0}, {22.0, 22.0}, {14.0, 28.0}}) circle(cr, x, y, 1.8);
    fill(cr, mark);
  } else if (zone == 2) {  // block joints
    for (auto line : {Line{{0, 19}, {32, 19}}, Line{{14, 7}, {14, 19}}, Line{{24, 19}, {24, 32}}}) polyline(cr, line);
    stroke(cr, mark, 1.5);
  } else {  // glowing cracks
    for (auto line : {Line{{4, 12}, {12, 20}, {9, 28}}, Line{{12, 20}, {24, 17}, {29, 26}}}) polyline(cr, line);
    stroke(cr, mark, 2);
  }
}

// Backgrounds: a sky, far hills or peaks, and something of the zone in the air.
void background(cairo_t* cr, double w, double h, std::uint32_t sky_top, std::uint32_t sky_low, std::uint32_t far,
                std::uint32_t near, int zone) {
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
  const auto stop = [&](double at, std::uint32_t rgb) {
    cairo_pattern_add_color_stop_rgb(sky, at, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                                     (rgb & 0xff) / 255.0);
  };
  stop(0, sky_top);
  stop(1, sky_low);
  cairo_set_source(cr, sky);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  if (zone == 1) {
    circle(cr, w * 0.8, h * 0.22, 7);
    fill(cr, 0xFFF4B0);
    for (auto [x, y] : {std::pair{20.0, 14.0}, {64.0, 10.0}}) {
      circle(cr, x, y, 5);
      circle(cr, x + 6, y - 2, 6);
      circle(cr, x + 12, y, 5);
      fill(cr, 0xFFFFFF);
    }
  } else if (zone == 2) {
    // The stars, clouds and embers stand at fixed pixels that suit the 128-pixel width in the
    // table, while the sky, the land and the sun or moon follow w and h.
    for (auto [x, y] : {std::pair{12.0, 8.0}, {40.0, 16.0}, {70.0, 6.0}, {100.0, 14.0}, {118.0, 24.0}})
      circle(cr, x, y, 0.9);
    fill(cr, 0xFFFFFF);
    circle(cr, w * 0.25, h * 0.25, 6);
    fill(cr, 0xE8E4FF);
  } else {
    for (auto [x, y] : {std::pair{30.0, 20.0}, {60.0, 12.0}, {96.0, 18.0}}) circle(cr, x, y, 1.5);
    fill(cr, 0xFFB347);
  }
  // Far layer.
  cairo_move_to(cr, 0, h);
  // The last step starts at x 128 and ends at 160, outside the box. The clip set in
  // draw_sprite_sheet cuts it off, which keeps it out of the neighbouring picture.
  if (zone == 1)
    for (double x = 0; x <= w; x += 32) cairo_curve_to(cr, x + 8, h * 0.45, x + 24, h * 0.45, x + 32, h * 0.7);
  else
    for (double x = 0; x <= w; x += 32)
      cairo_line_to(cr, x + 16, h * (zone == 2 ? 0.35 : 0.5)), cairo_line_to(cr, x + 32, h * 0.75);
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  fill(cr, far);
  // Near layer.
  cairo_move_to(cr, 0, h);
  cairo_line_to(cr, 0, h * 0.8);
  cairo_curve_to(cr, w * 0.3, h * 0.65, w * 0.6, h * 0.95, w, h * 0.78);
  cairo_line_to(cr, w, h);
  cairo_close_path(cr);
  fill(cr, near);
  if (zone == 3) {  // a volcano with its glow
    // Filled in the same colour that the table gives zone 3's near layer, so the foot of the
    // mountain merges with the ground.
    polygon(cr, {{w * 0.45, h}, {w * 0.6, h * 0.4}, {w * 0.68, h * 0.4}, {w * 0.85, h}});
    fill(cr, 0x2A0E0A);
    polygon(cr, {{w * 0.6, h * 0.4}, {w * 0.64, h * 0.52}, {w * 0.68, h * 0.4}});
    fill(cr, 0xFF6A1F);
  }
}

// UI frames: drawn large enough that a button of the canvas shows them without blocks, and light,
// so that a button's colour tints them.
void ui_panel(cairo_t* cr, double w, double h) {
  // The inset of 2 is half the outline's width of 4, so the outline reaches the edge of the box
  // without being clipped.
  rounded(cr, 2, 2, w - 4, h - 4, 14);
  fill(cr, 0xF4EEDC, 0x6B4A2A, 4);
  rounded(cr, 10, 10, w - 20, h - 20, 8);
  colour(cr, 0xD9CDB0);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void button(cairo_t* cr, double w, double h, std::uint32_t face, std::uint32_t shade, std::uint32_t line) {
  // The shade lies lower than the face and shows beneath it as a lip: with h 64 the shade spans y
  // 4 to 62 and the face y 2 to 58.
  rounded(cr, 2, 4, w - 4, h - 6, 12);
  fill(cr, shade);
  rounded(cr, 2, 2, w - 4, h - 8, 12);
  fill(cr, face, line, 3);
  rounded(cr, 10, 6, w - 20, (h - 8) * 0.35, 6);
  // Partly transparent white, so that the face's own colour, and a tint on it, still shows through
  // the gloss.
  colour(cr, 0xFFFFFF, 0.35);
  cairo_fill(cr);
}

// Icons of the settings and the shop, white on the buttons.
void icon_music(cairo_t* cr, double, double) {
  // The icons set no colour themselves: white() sets the source before it calls them. Using
  // colour() or fill() in an icon would replace that white.
  circle(cr, 9, 24, 4.5);
  circle(cr, 23, 21, 4.5);
  cairo_fill(cr);
  polygon(cr, {{11.5, 24}, {11.5, 6}, {27.5, 3}, {27.5, 21}, {25.5, 21}, {25.5, 7.5}, {13.5, 10}, {13.5, 24}});
  cairo_fill(cr);
}

void icon_sound(cairo_t* cr, double, double) {
  polygon(cr, {{3, 12}, {10, 12}, {18, 5}, {18, 27}, {10, 20}, {3, 20}});
  cairo_fill(cr);
  for (double r : {6.0, 11.0}) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 18, 16, r, -kPi / 4, kPi / 4);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
}

void icon_share(cairo_t* cr, double, double) {
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, 24, 7);
  cairo_line_to(cr, 8, 16);
  cairo_line_to(cr, 24, 25);
  cairo_stroke(cr);
  // The dots come after the lines and cover their ends and the corner.
  for (auto [x, y] : {std::pair{24.0, 7.0}, {8.0, 16.0}, {24.0, 25.0}}) circle(cr, x, y, 4.5);
  cairo_fill(cr);
}

void icon_graphics(cairo_t* cr, double, double) {
  rounded(cr, 3, 6, 26, 20, 3);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  polygon(cr, {{6, 23}, {13, 13}, {18, 19}, {21, 16}, {26, 23}});
  cairo_fill(cr);
  circle(cr, 22, 11, 2.5);
  cairo_fill(cr);
}

void icon_back(cairo_t* cr, double, double) {
  polygon(cr, {{4, 16}, {16, 5}, {16, 12}, {28, 12}, {28, 20}, {16, 20}, {16, 27}});
  cairo_fill(cr);
}

void icon_dash(cairo_t* cr, double, double) {
  polygon(cr, {{14, 4}, {28, 16}, {14, 28}, {18, 16}});
  cairo_fill(cr);
  for (double y : {10.0, 16.0, 22.0}) {
    // The middle streak starts at x 2 and the outer two at 2 + 6 / 2 = 5, so the middle one is the
    // longest.
    cairo_move_to(cr, 2 + std::fabs(y - 16) / 2, y);
    cairo_line_to(cr, 12, y);
  }
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// An icon drawn in white, so that a tint colours it.
Draw white(void (*icon)(cairo_t*, double, double)) {
  // Captures the function pointer by value, so the returned Draw can be kept in the table.
  return [icon](cairo_t* cr, double w, double h) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    icon(cr, w, h);
  };
}

// The order of the entries decides their places in the sheet. The names go into the asset list
// unescaped, so they must hold no quotes or backslashes. An added picture that makes the sheet
// taller changes y for the sprites already there, since y counts from the bottom.
const std::vector<Art>& arts() {
  const auto cell = [](const char* name, Draw d) { return Art{name, 32, 32, std::move(d)}; };
  // The stride is copied into the inner function, which outlives this call. Strides 1, 0.35, -1
  // and -0.35 take the legs from one extreme to the other and back.
  const auto walk = [](double stride) { return [stride](cairo_t* cr, double, double) { hero(cr, stride, false); }; };
  static const std::vector<Art> a = {
      cell("hero_idle", walk(0)),
      cell("hero_walk_0", walk(1)),
      cell("hero_walk_1", walk(0.35)),
      cell("hero_walk_2", walk(-1)),
      cell("hero_walk_3", walk(-0.35)),
      cell("hero_jump", [](cairo_t* cr, double, double) { hero(cr, 0.6, true); }),
      cell("coin", coin),
      cell("diamond", diamond),
      cell("chest", chest),
      cell("chest_open", chest_open),
      cell("key", key),
      cell("door", door),
      cell("gate", gate),
      cell("enemy_walker", enemy_walker),
      cell("enemy_flyer", enemy_flyer),
      cell("spikes", spikes),
      cell("flag", flag),
      cell("star", star),
      cell("star_empty", star_empty),
      cell("lock", lock),
      cell("heart", heart),
      cell("dust", dust),
      cell("bullet", bullet),
      cell("tile_zone1", [](cairo_t* cr, double, double) { tile(cr, 0x8B5A2B, 0x4CAF50, 0x6B4220, 1); }),
      cell("tile_zone2", [](cairo_t* cr, double, double) { tile(cr, 0x6E7687, 0x9AA2B1, 0x4A5060, 2); }),
      cell("tile_zone3", [](cairo_t* cr, double, double) { tile(cr, 0x3A1A14, 0x5A2A1E, 0xFF6A1F, 3); }),
      cell("icon_music", white(icon_music)),
      cell("icon_sound", white(icon_sound)),
      cell("icon_share", white(icon_share)),
      cell("icon_rate", white([](cairo_t* cr, double, double) {
             star_path(cr, 16, 17, 14, 6);
             cairo_fill(cr);
           })),
      cell("icon_graphics", white(icon_graphics)),
      cell("icon_back", white(icon_back)),
      cell("icon_dash", white(icon_dash)),
      {"boss", 64, 64, boss},
      {"platform", 64, 16, platform},
      {"ui_panel", 96, 96, ui_panel},
      {"ui_button", 192, 64, [](cairo_t* cr, double w, double h) { button(cr, w, h, 0xF4F4F4, 0xA8A8A8, 0x5A5A5A); }},
      {"ui_button_disabled", 192, 64,
       [](cairo_t* cr, double w, double h) { button(cr, w, h, 0xA8ADB8, 0x6E7380, 0x4A4F5A); }},
      {"background_zone1", 128, 64,
       [](cairo_t* cr, double w, double h) { background(cr, w, h, 0x6EC6F0, 0xD6F0FF, 0x8CCF7E, 0x4CAF50, 1); }},
      {"background_zone2", 128, 64,
       [](cairo_t* cr, double w, double h) { background(cr, w, h, 0x2A2350, 0x7A5C9E, 0x4A4270, 0x2E2A48, 2); }},
      {"background_zone3", 128, 64,
       [](cairo_t* cr, double w, double h) { background(cr, w, h, 0x3A0E0A, 0xC2461E, 0x5A1E14, 0x2A0E0A, 3); }},
  };
  return a;
}

struct Placed {
  int x, top;  // from the sheet's top left
};

// Packed in rows, left to right, each row as tall as its tallest picture.
struct Layout {
  // Entry i belongs to arts()[i].
  std::vector<Placed> at;
  int height = 0;
};

const Layout& layout() {
  static const Layout l = [] {
    Layout out;
    int x = 0, row_top = 0, row_height = 0;
    for (const Art& a : arts()) {
      // ui_button ends at x 448, so ui_button_disabled would reach 448 + 192 = 640 and starts a
      // new row. That row begins at 64 + 96 = 160, since the 96-pixel ui_panel is the tallest of
      // the row before. An entry wider than the sheet would not fit even at x 0, so none may be.
      if (x + a.width > kSheetWidth) {
        x = 0;
        row_top += row_height;
        row_height = 0;
      }
      out.at.push_back({x, row_top});
      x += a.width;
      row_height = std::max(row_height, a.height);
    }
    // The last row is not added in the loop, which adds a row only when the next one starts: here
    // 224 + 64 = 288.
    out.height = row_top + row_height;
    return out;
  }();
  return l;
}

// With these deleters unique_ptr gives Cairo's objects back on each way out of draw_sprite_sheet,
// the throw included.
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Divides the alpha back out, rounding to nearest: c 64 with a 128 gives (16320 + 64) / 128 = 128.
// a must not be 0, and c must not exceed a, as holds for premultiplied colour, or the result would
// not fit a byte.
std::uint8_t unpremultiply(std::uint32_t c, std::uint32_t a) {
  return static_cast<std::uint8_t>((c * 255 + a / 2) / a);
}

}  // namespace

const std::vector<SheetSprite>& sheet_sprites() {
  static const std::vector<SheetSprite> s = [] {
    std::vector<SheetSprite> out;
    for (std::size_t i = 0; i < arts().size(); ++i) {
      const Art& a = arts()[i];
      const Placed p = layout().at[i];
      // Turns a distance from the top into one from the bottom. In a sheet 288 high, hero_idle
      // with top 0 and height 32 gets y 256, and background_zone3 with top 224 and height 64 gets
      // y 0.
      out.push_back({a.name, {p.x, layout().height - p.top - a.height, a.width, a.height}});
    }
    return out;
  }();
  return s;
}

Texture draw_sprite_sheet() {
  const int height = layout().height;
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height));
  std::unique_ptr<cairo_t, ContextFree> cr(cairo_create(surface.get()));
  cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
  for (std::size_t i = 0; i < arts().size(); ++i) {
    const Art& a = arts()[i];
    // Save and restore confine the clip, the shift, the line cap and the fill rule to one sprite.
    // The current path is not part of that state, so a draw function must end with a fill or
    // stroke that uses it up.
    cairo_save(cr.get());
    // The clip box is given in sheet coordinates, so it must be set before the translate that
    // moves the origin to the sprite's corner.
    cairo_rectangle(cr.get(), layout().at[i].x, layout().at[i].top, a.width, a.height);
    cairo_clip(cr.get());
    cairo_translate(cr.get(), layout().at[i].x, layout().at[i].top);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    a.draw(cr.get(), a.width, a.height);
    cairo_restore(cr.get());
  }
  // Cairo may still hold drawing back; its pixels may be read directly only after a flush.
  cairo_surface_flush(surface.get());
  // A context keeps its first error and ignores later calls, so one check covers the whole
  // drawing, a surface that could not be made included. It has to come before the pixel data is
  // used.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot draw the sprite sheet: ") +
                             cairo_status_to_string(cairo_status(cr.get())));
  // Cairo holds premultiplied native-endian ARGB, top row first; textures straight RGBA, bottom row first.
  Texture t = Texture::filled("sheet", kSheetWidth, height, 0x00000000);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  // Counted in bytes, and possibly more than four times the width, so rows are stepped by it.
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    // Reading whole 32-bit values makes the shifts below right on either byte order.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < kSheetWidth; ++x) {
      const std::uint32_t p = row[x], a = p >> 24;
      // Leaves the texture's transparent fill in place and keeps a zero alpha out of the division
      // in unpremultiply.
      if (a == 0) continue;
      // Row 0 goes to the texture's last row, the same flip that sheet_sprites makes. Each channel
      // is widened to 32 bits before its shift, because a byte would be promoted to a signed int,
      // which red shifted by 24 can overflow.
      t.set_rgba(x, height - 1 - y,
                 std::uint32_t{unpremultiply((p >> 16) & 0xff, a)} << 24 |
                     std::uint32_t{unpremultiply((p >> 8) & 0xff, a)} << 16 |
                     std::uint32_t{unpremultiply(p & 0xff, a)} << 8 | a);
    }
  }
  return t;
}

std::string asset_list() {
  // The particle materials tint the sheet; the zone ambiences take its colours.
  static const std::pair<const char*, const char*> materials[] = {
      {"dust", "1, 1, 1, 1"},          {"ambience1", "1, 1, 1, 1"},     {"ambience2", "0.8, 0.9, 1, 1"},
      {"ambience3", "1, 0.6, 0.3, 1"}, {"ambience4", "1, 0.4, 0.2, 1"}, {"ambience5", "0.9, 0.3, 0.1, 1"},
      {"ambience6", "1, 0.8, 0.2, 1"}, {"ambience7", "0.6, 1, 0.7, 1"}, {"ambience8", "0.7, 0.7, 1, 1"}};
  // The JSON is put together by hand, a line for each sprite and material, so names and colours
  // must already be valid JSON text.
  std::string out = "{\n  \"textures\": {\n    \"sheet\": {\"file\": \"art/sheet.png\"}\n  },\n  \"sprites\": {\n";
  const auto& sprites = sheet_sprites();
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const PixelRect& r = sprites[i].rect;
    // JSON allows no comma after the last entry, hence the test on i, here and in the materials
    // below.
    out += "    \"" + sprites[i].name + "\": {\"texture\": \"sheet\", \"rect\": [" + std::to_string(r.x) + ", " +
           std::to_string(r.y) + ", " + std::to_string(r.width) + ", " + std::to_string(r.height) + "]}" +
           (i + 1 < sprites.size() ? ",\n" : "\n");
  }
  out += "  },\n  \"materials\": {\n";
  for (std::size_t i = 0; i < std::size(materials); ++i)
    out += std::string("    \"") + materials[i].first + "\": {\"texture\": \"sheet\", \"colour\": [" +
           materials[i].second + "]}" + (i + 1 < std::size(materials) ? ",\n" : "\n");
  out += "  }\n}\n";
  return out;
}

}  // namespace gv::art
