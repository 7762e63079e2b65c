#pragma once
// A frame as pages receive it: one line of JSON (docs/live.md): the draw list at the tap screen's
// size, and what the platform shows over the game (an ad on screen, the phone's hand-offs, saved
// pictures, sounds playing), with the frame number, speed and pause.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/screen.hpp"

namespace gv::live {

class Session;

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

 private:
  // All but the frame number and fps, into body_; false (body_ unfinished) when it would be
  // sent_body_ again.
  bool write_body(Session& session);
  void write_frame(Session& session, double fps);

  DrawList list_, sent_list_;  // kept, so a settled scene allocates nothing for its list
  // Buffers kept from frame to frame, so that a frame is written without allocating.
  std::string body_, sent_body_, text_;
  bool sent_ = false;
  // The ad on screen (its id and showing) and the game's real time when it began showing.
  std::uint64_t ad_id_ = 0, ad_showing_ = 0;
  double ad_since_ = 0;
  std::vector<std::string> pictures_;  // picture files of the data folder, looked at now and then
  std::uint64_t pictures_frame_ = 0;
};

}  // namespace gv::live
