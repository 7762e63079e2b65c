#pragma once
#include "platform/engine/registry.hpp"

namespace gv {
// Every component type the scene files may name: the engine's parts and every game area.
const Registry& game_registry();
}  // namespace gv
