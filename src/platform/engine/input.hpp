#pragma once
// What the phone's player does and what the screen is: keys, pointer, screen size, cursor.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gv {

struct Input {
  std::vector<std::string> keys_down;     // keys that went down this frame, e.g. "LeftArrow"
  std::vector<std::string> keys_held;     // keys held down now, until released (not cleared per frame)
  std::vector<std::string> keys_touched;  // keys held this frame by a finger on an on-screen button (cleared per frame)
  std::map<std::string, float, std::less<>> axes;  // "Mouse X", "Mouse Y", "Mouse ScrollWheel"
  bool buttons[2] = {false, false};                // pointer buttons held
  float pointer_x = 0, pointer_y = 0;

  // Inline, and a plain walk of a list that holds a key or two: the hero's abilities ask
  // several times a frame, and the keys' lengths mostly tell them apart.
  bool key_down(std::string_view key) const { return holds(keys_down, key); }
  // Held on the keyboard or by a touch.
  bool key_held(std::string_view key) const { return holds(keys_held, key) || holds(keys_touched, key); }
  float axis(std::string_view name) const;
  bool button(int b) const { return b >= 0 && b < 2 && buttons[b]; }

 private:
  static bool holds(const std::vector<std::string>& keys, std::string_view key) {
    for (const std::string& k : keys)
      if (k == key) return true;
    return false;
  }
};

struct Screen {
  int height = 1920;  // pixels
  float dpi = 440;
};

enum class CursorLock { none, locked, confined };
struct Cursor {
  bool visible = true;
  CursorLock lock = CursorLock::none;
};

}  // namespace gv
