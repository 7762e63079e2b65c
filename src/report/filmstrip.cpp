/*
 * Collects small pictures of a running game at an even frame spacing and writes them out as HTML
 * with the PNG data embedded.
 */
#include "report/filmstrip.hpp"

#include "platform/engine/game.hpp"
#include "report/screen_picture.hpp"
#include "report/text.hpp"

namespace gv::report {

void Filmstrip::frame(const Game& game) {
  const std::uint64_t f = game.frame_count();
  if (f % every_ != 0) return;
  if (shots_.size() == most) {  // keep every other picture, and take them half as often from now
    std::vector<Shot> kept;
    for (Shot& s : shots_)
      if (s.frame % (every_ * 2) == 0) kept.push_back(std::move(s));
    shots_ = std::move(kept);
    every_ *= 2;
    // The current frame may not fit the doubled spacing. With frames 0 to 35 held at spacing 1,
    // the 18 even ones stay and frame 36 is still taken; an odd frame would be skipped.
    if (f % every_ != 0) return;
  }
  shots_.push_back({f, to_png(screen_picture(game, {.width = width, .height = height}))});
}

std::string Filmstrip::html() const {
  if (shots_.empty()) return {};
  std::string out = "<div class=\"filmstrip\">\n";
  for (const Shot& s : shots_)
    out += "<figure><img alt=\"frame " + std::to_string(s.frame) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\" src=\"data:image/png;base64," + base64(s.png) +
           "\"><figcaption>" + std::to_string(s.frame) + "</figcaption></figure>\n";
  return out + "</div>\n";
}

}  // namespace gv::report
