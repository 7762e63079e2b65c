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
  // `fps`: game frames a second of wall time, as measured by the caller.
  std::string encode(Session& session, double fps);

 private:
  DrawList list_;  // kept, so a settled scene allocates nothing for its list
  // The ad on screen (its id and showing) and the game's real time when it began showing.
  std::uint64_t ad_id_ = 0, ad_showing_ = 0;
  double ad_since_ = 0;
  std::vector<std::string> pictures_;  // picture files of the data folder, looked at now and then
  std::uint64_t pictures_frame_ = 0;
};

}  // namespace gv::live
