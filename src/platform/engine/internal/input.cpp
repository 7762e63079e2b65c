#include "platform/engine/input.hpp"

#include <algorithm>

namespace gv {

bool Input::key_down(std::string_view key) const {
  return std::find(keys_down.begin(), keys_down.end(), key) != keys_down.end();
}
bool Input::key_held(std::string_view key) const {
  return std::find(keys_held.begin(), keys_held.end(), key) != keys_held.end() ||
         std::find(keys_touched.begin(), keys_touched.end(), key) != keys_touched.end();
}
float Input::axis(std::string_view name) const {
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

}  // namespace gv
