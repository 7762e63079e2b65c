#pragma once
// The font of the PNG pictures: DejaVu Sans from Debian's fonts-dejavu-core, read from its file
// rather than matched by name, so that no machine sets the texts in a font of its own choosing,
// and drawn without hinting, so that a picture has the same pixels whatever the machine's font
// settings say.
#include <cairo.h>

namespace gv::report {

inline constexpr const char* picture_font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sets the picture font on `cr`; throws, naming the file and the package, when the file cannot be
// read. Called while cairo_mutex() is held.
void use_picture_font(cairo_t* cr);

}  // namespace gv::report
