#include "platform/engine/registry.hpp"

namespace gv {

// Every component type of this area, under the class names the scene files use.
void register_storage(Registry& r) {
  (void)r;
}

}  // namespace gv
