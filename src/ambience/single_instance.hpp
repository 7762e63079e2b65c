#pragma once
// Persistent single instances: one component per class name in a running game. The first one
// created becomes its class's instance and its scene object survives scene changes; a later one
// destroys its own scene object, which then never starts. When the instance is destroyed, its
// class has none again.
//
// The class is the registered class name, so that classes sharing one implementation (the preset
// holders) still have an instance each.
#include <string_view>

#include "platform/engine/component.hpp"

namespace gv {

class PersistentSingle : public Component {
 public:
  void awake() override;
  void on_destroy() override;

  // The instance of a class in this game, or null.
  static Component* instance(Game& game, std::string_view class_name);
};

}  // namespace gv
