/*
 * Looks up an input axis; a name with no entry reads 0.
 */
#include "platform/engine/input.hpp"

namespace gv {

float Input::axis(std::string_view name) const {
  auto it = axes.find(name);
  return it == axes.end() ? 0.0f : it->second;
}

}  // namespace gv
