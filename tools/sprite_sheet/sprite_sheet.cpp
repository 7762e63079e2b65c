#include "sprite_sheet.hpp"

#include <array>
#include <cmath>
#include <functional>

namespace gv::art {
namespace {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // straight alpha, 0 to 1
};

Rgba hex(std::uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
}

// A picture: the colour at a point of its cell, x and y from -8 to 8, y up.
using Shape = std::function<Rgba(float x, float y)>;

bool in_circle(float x, float y, float cx, float cy, float r) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}
bool in_box(float x, float y, float x0, float y0, float x1, float y1) {
  return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// Even-odd test against a closed polygon.
bool in_polygon(float x, float y, const std::vector<std::array<float, 2>>& p) {
  bool in = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i][1] > y) != (p[j][1] > y) && x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
      in = !in;
  return in;
}

std::vector<std::array<float, 2>> star_points(float outer, float inner) {
  std::vector<std::array<float, 2>> p;
  for (int i = 0; i < 10; ++i) {
    const float angle = 3.14159265f / 2 + static_cast<float>(i) * 3.14159265f / 5;
    const float r = i % 2 ? inner : outer;
    p.push_back({r * std::cos(angle), r * std::sin(angle)});
  }
  return p;
}

Rgba coin(float x, float y) {
  if (!in_circle(x, y, 0, 0, 6.5f)) return {};
  if (in_circle(x, y, -2, 2, 1.5f)) return hex(0xFFF4B0);  // highlight
  const bool ring = !in_circle(x, y, 0, 0, 5.5f) || (in_circle(x, y, 0, 0, 4) && !in_circle(x, y, 0, 0, 3));
  return hex(ring ? 0xC8961E : 0xF2C230);
}

Rgba diamond(float x, float y) {
  const float d = std::fabs(x) / 5.5f + std::fabs(y) / 7.0f;
  if (d > 1) return {};
  return hex(y > 2 ? 0xB8F0FF : (x < 0 ? 0x5FD3F3 : 0x2FA8D0));
}

Rgba star(float x, float y) {
  static const auto outer = star_points(7.5f, 3.2f), inner = star_points(5, 2.1f);
  if (!in_polygon(x, y, outer)) return {};
  return hex(in_polygon(x, y, inner) ? 0xFFE14D : 0xE0A800);
}

Rgba key(float x, float y) {
  const bool bow = in_circle(x, y, -4, 0, 3.5f) && !in_circle(x, y, -4, 0, 1.6f);
  const bool shaft = in_box(x, y, -1, -1, 7, 1);
  const bool teeth = in_box(x, y, 3, -4, 4.5f, -1) || in_box(x, y, 5.5f, -3, 7, -1);
  return bow || shaft || teeth ? hex(0xB0B4BA) : Rgba{};
}

Rgba chest(float x, float y) {
  if (!in_box(x, y, -7, -6, 7, 5)) return {};
  if (in_box(x, y, -1.5f, -1.5f, 1.5f, 1.5f)) return hex(0xF2C230);                          // lock
  if (in_box(x, y, -7, 0.5f, 7, 1.5f) || !in_box(x, y, -6, -5, 6, 4)) return hex(0x5E3A17);  // bands
  return hex(y > 1 ? 0xA86B35 : 0x8B5A2B);
}

Rgba heart(float x, float y) {
  const bool lobes = in_circle(x, y, -3, 2, 3.6f) || in_circle(x, y, 3, 2, 3.6f);
  const bool point = in_polygon(x, y, {{-6.4f, 1}, {6.4f, 1}, {0, -6.5f}});
  if (!lobes && !point) return {};
  return hex(in_circle(x, y, -3.5f, 3, 1.2f) ? 0xFFB0B8 : 0xE03040);
}

Rgba dust(float x, float y) {
  const float r = std::sqrt(x * x + y * y) / 7;
  if (r >= 1) return {};
  return hex(0xFFFFFF, (1 - r) * (1 - r));
}

Rgba bullet(float x, float y) {
  if ((x * x) / 36 + (y * y) / 6.25f > 1) return {};
  return hex(x > 2 ? 0xFFF0A0 : 0xFF8A20);
}

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> s = {coin, diamond, star, key, chest, heart, dust, bullet};
  return s;
}

std::uint8_t byte(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

const std::vector<SheetSprite>& sheet_sprites() {
  // Top row first, as people read the sheet.
  static const std::vector<SheetSprite> s = {{"coin", 0, 1},  {"diamond", 1, 1}, {"star", 2, 1}, {"key", 3, 1},
                                             {"chest", 0, 0}, {"heart", 1, 0},   {"dust", 2, 0}, {"bullet", 3, 0}};
  return s;
}

Texture draw_sprite_sheet() {
  Texture t = Texture::filled("sheet", 4 * kCell, 2 * kCell, 0x00000000);
  constexpr int kSamples = 4;
  for (std::size_t i = 0; i < sheet_sprites().size(); ++i) {
    const SheetSprite& cell = sheet_sprites()[i];
    const Shape& shape = shapes()[i];
    for (int py = 0; py < kCell; ++py) {
      for (int px = 0; px < kCell; ++px) {
        // Averaged with premultiplied alpha, so edges fade without dark fringes.
        float r = 0, g = 0, b = 0, a = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) / kSamples - kCell / 2.0f;
            const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) / kSamples - kCell / 2.0f;
            const Rgba c = shape(x, y);
            r += c.r * c.a;
            g += c.g * c.a;
            b += c.b * c.a;
            a += c.a;
          }
        }
        if (a == 0) continue;
        const std::uint32_t v = std::uint32_t{byte(r / a)} << 24 | std::uint32_t{byte(g / a)} << 16 |
                                std::uint32_t{byte(b / a)} << 8 | byte(a / (kSamples * kSamples));
        t.set_rgba(cell.column * kCell + px, cell.row * kCell + py, v);
      }
    }
  }
  return t;
}

}  // namespace gv::art
