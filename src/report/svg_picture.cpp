/*
 * Turns a Picture into one SVG string: a background rectangle, then a titled group for each object
 * with its marks in list order, so later ones paint over earlier ones. to_svg drives the work and
 * passes each Mark to mark, which appends an element to the shared output string, while paint,
 * colour, alpha and num shape its attributes. Sprites are looked up by name in the picture and
 * embedded as base64 PNG data, so no image file has to travel with the result.
 */
#include <cstdio>
#include <string_view>

#include "report/picture.hpp"
#include "report/text.hpp"

namespace gv::report {

namespace {

// Two decimals at most, with idle zeros cut: 2.50 gives 2.5. A tiny negative such as -0.001 prints
// as -0.00, is trimmed to -0 and comes out as 0.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v == 0 ? 0.0 : v);
  // The decimal point stops the loop, so 100.00 becomes 100 and not 1.
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

// The alpha sits in the lowest byte and is shifted out: 0xF7F7F2FF gives #f7f7f2. The buffer fits
// exactly the hash, six digits and the terminator.
std::string colour(Rgba c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(c >> 8));
  return buf;
}

double alpha(Rgba c, double opacity) { return (c & 0xFF) / 255.0 * opacity; }

// fill="..." stroke="..." with their opacities, "none" for a clear colour.
std::string paint(const Mark& m) {
  // The whole value is tested, not its alpha byte, so opaque black (0x000000FF) is still filled.
  std::string s = m.fill ? " fill=\"" + colour(m.fill) + "\" fill-opacity=\"" + num(alpha(m.fill, m.opacity)) + "\""
                         : std::string(" fill=\"none\"");
  if (m.stroke) {
    s += " stroke=\"" + colour(m.stroke) + "\" stroke-opacity=\"" + num(alpha(m.stroke, m.opacity)) +
         "\" stroke-width=\"1.5\"";
    if (m.dashed) s += " stroke-dasharray=\"5 3\"";
  }
  return s;
}

void mark(std::string& out, const Mark& m, const Picture& p) {
  switch (m.shape) {
    case Mark::Shape::polygon: {
      out += "<polygon points=\"";
      for (std::size_t i = 0; i < m.points.size(); ++i)
        out += (i ? " " : "") + num(m.points[i].x) + "," + num(m.points[i].y);
      out += "\"" + paint(m) + "/>";
      break;
    }
    case Mark::Shape::circle:
      out +=
          "<circle cx=\"" + num(m.at.x) + "\" cy=\"" + num(m.at.y) + "\" r=\"" + num(m.radius) + "\"" + paint(m) + "/>";
      break;
    case Mark::Shape::sprite: {
      const auto it = p.sprites.find(m.text);
      // A sprite the picture does not hold draws nothing; the object's other marks still appear.
      if (it == p.sprites.end()) break;
      // The origin moves to the sprite's centre before the rotation, and the image starts at minus
      // half its size (x is -16 for a width of 32), so it turns about its centre.
      out += "<image transform=\"translate(" + num(m.at.x) + " " + num(m.at.y) + ") rotate(" + num(m.angle) +
             ")\" x=\"" + num(-m.width / 2) + "\" y=\"" + num(-m.height / 2) + "\" width=\"" + num(m.width) +
             "\" height=\"" + num(m.height) + "\" opacity=\"" + num(m.opacity) +
             "\" preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"data:image/png;base64," +
             base64(it->second.png) + "\"/>";
      break;
    }
    case Mark::Shape::text:
      out += "<text x=\"" + num(m.at.x) + "\" y=\"" + num(m.at.y) + "\" text-anchor=\"middle\" font-size=\"" +
             num(m.font_size) + "\"" + paint(m) + ">" + xml_text(m.text) + "</text>";
      break;
  }
}

}  // namespace

std::string to_svg(const Picture& p) {
  const std::string w = std::to_string(p.width), h = std::to_string(p.height);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"scene-picture\" width=\"" + w + "\" height=\"" +
                    h + "\" viewBox=\"0 0 " + w + " " + h + "\" data-scene=\"" + xml_text(printable(p.scene)) +
                    "\" data-frame=\"" + std::to_string(p.frame) + "\" font-family=\"" + std::string(picture_font) +
                    ", sans-serif\">\n";
  out += "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + colour(picture_background) + "\"/>\n";
  for (const ObjectMarks& o : p.objects) {
    const std::string name = xml_text(printable(o.name));
    out += "<g class=\"object" + std::string(o.active ? "" : " inactive") + "\" data-name=\"" + name + "\"><title>" +
           name + "</title>";
    for (const Mark& m : o.marks) mark(out, m, p);
    out += "</g>\n";
  }
  return out + "</svg>\n";
}

}  // namespace gv::report
