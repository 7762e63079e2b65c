/*
 * Gives a Cairo context the picture font straight from its file. The first call starts FreeType
 * and opens the face, and later calls share that one face, while the text size is left to the
 * caller. Antialiasing, hinting and metrics are then fixed on each context it is given.
 */
#include "report/picture_font.hpp"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>
#include <string>

namespace gv::report {
namespace {

// Read once and kept for the life of the process, as Cairo's font face refers to it.
cairo_font_face_t* load_face() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType for the picture font");
  FT_Face face = nullptr;
  if (FT_New_Face(library, picture_font_file, 0, &face) != 0) {
    FT_Done_FreeType(library);
    throw std::runtime_error(std::string("cannot read the picture font ") + picture_font_file +
                             ": install Debian's fonts-dejavu-core (scripts/setup does)");
  }
  return cairo_ft_font_face_create_for_ft_face(face, 0);
}

}  // namespace

void use_picture_font(cairo_t* cr) {
  // Loaded on the first call; if that throws, nothing is kept and the next call tries again.
  static cairo_font_face_t* const face = load_face();
  cairo_set_font_face(cr, face);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace gv::report
