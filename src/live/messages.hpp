#pragma once
// What a page sends to a live session, one JSON object a message (docs/live.md lists them):
//
//   {"key": "RightArrow", "down": true}          a key goes down (or up, with false)
//   {"pointer": "down", "at": [960, 540]}        a mouse button or finger: "down", "move", "up",
//                                                at a point of the tap screen (reference pixels)
//   {"wheel": -120}                              the mouse wheel, in the browser's pixels
//   {"ad": "watch"}                              the player's choice on the ad on screen
//   {"control": "pause"}                         "pause", "resume", "step", or "speed" with
//   {"control": "speed", "speed": 2}             "speed" from 0.25 to 8
//
// Anything else, a message above kMaxMessageBytes, or one with keys it does not name, is refused
// with a reason; a refused message changes nothing.
#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace gv::live {

inline constexpr std::size_t kMaxMessageBytes = 1024;
inline constexpr double kMinSpeed = 0.25, kMaxSpeed = 8;

struct KeyMessage {
  std::string key;  // one of live_keys()
  bool down = true;
};
struct PointerMessage {
  enum class Phase { down, move, up };
  Phase phase = Phase::down;
  std::array<float, 2> at{};
};
struct WheelMessage {
  float delta = 0;  // the browser's deltaY: positive scrolls down
};
struct AdMessage {
  std::string action;  // "close" or "watch", as the ad_player step names them
};
struct ControlMessage {
  enum class Kind { pause, resume, step, speed };
  Kind kind = Kind::pause;
  double speed = 1;
};

using Message = std::variant<KeyMessage, PointerMessage, WheelMessage, AdMessage, ControlMessage>;

// The keys a page may send, as the engine names them: the arrows (the hero walks and jumps with
// them, the particle presets change with left and right) and the space key (a jump).
const std::array<std::string_view, 7>& live_keys();

// The message, or why it is refused.
std::variant<Message, std::string> read_message(std::string_view text);

}  // namespace gv::live
