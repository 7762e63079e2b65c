#pragma once
// A frame as pages receive it: one line of JSON (docs/live.md): the draw list at the tap screen's
// size, and what the platform shows over the game (an ad on screen, the phone's hand-offs, saved
// pictures, sounds playing), with the frame number, speed and pause.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/screen.hpp"

namespace gv::live {

class Session;

namespace detail {
// An item's numbers as a frame sends them (frame.cpp).
struct ItemWire {
  std::array<std::int64_t, 8> numbers{};
  int flags = 0;
  friend bool operator==(const ItemWire&, const ItemWire&) = default;
};
}  // namespace detail

class FrameEncoder {
 public:
  // The whole frame. `fps`: game frames a second of wall time, as measured by the caller.
  std::string encode(Session& session, double fps);
  // The whole frame when anything it shows beside its number and fps changed since the last
  // frame this returned (or encode made), else null: the page keeps its picture, and a tick
  // tells it the frame number now and then. Valid until the next call.
  const std::string* encode_if_changed(Session& session, double fps);
  // {"tick": true, "frame": N, "fps": F}: the frame number and fps alone.
  std::string tick(Session& session, double fps) const;

  // For tests: every frame left unmade because nothing it shows moved is made all the same, and
  // a std::logic_error names the frame when it would have differed from the one sent.
  void check_skips(bool on) { check_skips_ = on; }

 private:
  // Everything a frame shows changes only when one of these does (beside the frame number and fps).
  struct Stamp {
    ScreenVersion screen;
    std::uint64_t folder = 0;  // the data folder's presence version, or the half second without one
    std::uint64_t hand_offs = 0, ad_id = 0, ad_showing = 0, dropped = 0;
    double countdown = -1;  // tenths of the ad's countdown; -1 none, -2 the player decides
    double speed = 1;
    bool paused = false;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  Stamp stamp(Session& session);
  // All but the frame number and fps, into body_.
  void write_body(Session& session, const Stamp& now);
  void write_frame(Session& session, double fps);

  // The list made last and its items' numbers and text, kept so that a settled scene allocates
  // nothing and an item that stays is not written again.
  DrawList list_, kept_list_;
  std::vector<detail::ItemWire> wires_, kept_wires_;
  std::vector<std::pair<std::size_t, std::size_t>> spans_, kept_spans_;  // of each item in the text
  std::string items_text_, kept_items_text_;
  // Buffers kept from frame to frame, so that a frame is written without allocating.
  std::string body_, sent_body_, text_;
  bool sent_ = false, check_skips_ = false;
  Stamp seen_;  // of the frame sent last (or found equal to it)
  // The ad on screen (its id and showing) and the game's real time when it began showing.
  std::uint64_t ad_id_ = 0, ad_showing_ = 0;
  double ad_since_ = 0;
  std::string hand_offs_;  // their text, made again when there are more
  std::uint64_t hand_offs_made_ = ~std::uint64_t{0};
  std::vector<std::string> pictures_;  // picture files of the data folder, listed when it changed
  std::uint64_t pictures_folder_ = 0;
  std::vector<const AudioSource*> sounds_;  // each object's first, as of the structure version
  std::uint64_t sounds_structure_ = 0;
  bool pictures_listed_ = false;
};

}  // namespace gv::live
