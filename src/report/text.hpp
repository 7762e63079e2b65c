#pragma once
// Small text helpers of the pictures and the report.
#include <string>
#include <string_view>

#include "report/picture.hpp"
#include "scenario/xml.hpp"

namespace gv::report {

// Both renderers use this font (Debian's fonts-dejavu-core; the PNG reads it from picture_font_file),
// so the SVG and the PNG set text alike.
inline constexpr std::string_view picture_font = "DejaVu Sans";
inline constexpr Rgba picture_background = 0xF7F7F2FF;

// Text for XML and HTML content and attributes: the special characters as entities.
inline std::string xml_text(std::string_view s) { return scenario::xml_escape(s); }
std::string base64(std::string_view bytes);

}  // namespace gv::report
