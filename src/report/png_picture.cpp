// The PNG of a picture, drawn with Cairo from the same marks as the SVG.
#include <cairo.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "report/picture.hpp"
#include "report/picture_font.hpp"
#include "report/text.hpp"

namespace gv::report {

namespace {

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

// Unpacks 0xRRGGBBAA into Cairo's 0 to 1 channels. The mark's opacity multiplies the colour's own
// alpha: alpha 0x80 at opacity 0.5 gives 128 / 255 * 0.5, about 0.25.
void source(cairo_t* cr, Rgba c, double opacity) {
  cairo_set_source_rgba(cr, (c >> 24) / 255.0, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                        (c & 0xFF) / 255.0 * opacity);
}

// Fills and strokes the current path as the SVG's fill and stroke attributes do.
void paint(cairo_t* cr, const Mark& m) {
  // A colour of 0 means no fill or no stroke. The fill keeps the path so that the stroke can
  // follow the same outline.
  if (m.fill) {
    source(cr, m.fill, m.opacity);
    cairo_fill_preserve(cr);
  }
  if (m.stroke) {
    source(cr, m.stroke, m.opacity);
    cairo_set_line_width(cr, 1.5);
    const double dashes[] = {5, 3};
    // A count of 0 turns dashing off, which also clears the dashes an earlier mark left on this
    // shared context.
    cairo_set_dash(cr, dashes, m.dashed ? 2 : 0, 0);
    cairo_stroke_preserve(cr);
  }
  // Both calls above preserve the path, so without this it would be painted again with the next
  // mark.
  cairo_new_path(cr);
}

// Cairo's image surfaces hold premultiplied native-endian ARGB.
Surface sprite_surface(const SpriteImage& img) {
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height));
  cairo_surface_flush(s.get());
  unsigned char* data = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
      const std::uint32_t a = p[3];
      // Scales a channel by alpha, rounded to nearest: 200 at alpha 128 is (25600 + 127) / 255 =
      // 100.
      auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
      *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) =
          (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
    }
  // Cairo has to be told of pixels written behind its back, as it must be flushed before they are
  // touched.
  cairo_surface_mark_dirty(s.get());
  return s;
}

void mark(cairo_t* cr, const Mark& m, const Picture& p) {
  switch (m.shape) {
    case Mark::Shape::polygon:
      for (std::size_t i = 0; i < m.points.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, m.points[i].x, m.points[i].y);
      cairo_close_path(cr);
      paint(cr, m);
      break;
    case Mark::Shape::circle:
      // Keeps the arc from being joined by a line to an earlier current point.
      cairo_new_sub_path(cr);
      cairo_arc(cr, m.at.x, m.at.y, m.radius, 0, 2 * M_PI);
      paint(cr, m);
      break;
    case Mark::Shape::sprite: {
      const auto it = p.sprites.find(m.text);
      // A sprite the picture does not hold draws nothing, and a width of 0 must not reach the
      // division in the scale below.
      if (it == p.sprites.end() || it->second.width == 0) break;
      const Surface img = sprite_surface(it->second);
      // The transform and the clip below hold for this sprite only; the restore takes both back.
      cairo_save(cr);
      cairo_translate(cr, m.at.x, m.at.y);
      cairo_rotate(cr, m.angle * M_PI / 180);
      // From here on one unit is one sprite pixel: a sprite 16 wide shown at 48 is scaled by 3.
      // The image is then placed half its size up and left, so that its centre falls on `at` and
      // it turns about that centre.
      cairo_scale(cr, m.width / it->second.width, m.height / it->second.height);
      cairo_set_source_surface(cr, img.get(), -it->second.width / 2.0, -it->second.height / 2.0);
      // Enlarged sprites keep hard pixel edges instead of being blurred.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, -it->second.width / 2.0, -it->second.height / 2.0, it->second.width, it->second.height);
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, m.opacity);
      cairo_restore(cr);
      break;
    }
    case Mark::Shape::text: {
      cairo_set_font_size(cr, m.font_size);
      cairo_text_extents_t e;
      cairo_text_extents(cr, m.text.c_str(), &e);
      // Starts half the advance to the left, which centres the text on `at`.
      cairo_move_to(cr, m.at.x - e.x_advance / 2, m.at.y);
      source(cr, m.fill, m.opacity);
      cairo_show_text(cr, m.text.c_str());
      cairo_new_path(cr);
      break;
    }
  }
}

// Cairo hands over the PNG in pieces; `closure` is the string in to_png that gathers them.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::mutex& cairo_mutex() {
  static std::mutex m;
  return m;
}

std::string to_png(const Picture& p) {
  // Declared first and so released last, after the context and the surface are destroyed.
  const std::lock_guard lock(cairo_mutex());
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.width, p.height));
  Context cr(cairo_create(surface.get()));
  source(cr.get(), picture_background, 1);
  cairo_paint(cr.get());
  use_picture_font(cr.get());
  for (const ObjectMarks& o : p.objects)
    for (const Mark& m : o.marks) mark(cr.get(), m, p);
  cairo_surface_flush(surface.get());
  // A Cairo context keeps its first error and ignores later drawing, so one check here covers all
  // the marks.
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot draw the picture: ") + cairo_status_to_string(cairo_status(cr.get())));
  std::string png;
  if (const cairo_status_t s = cairo_surface_write_to_png_stream(surface.get(), append, &png);
      s != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(std::string("cannot encode the picture as PNG: ") + cairo_status_to_string(s));
  return png;
}

}  // namespace gv::report
