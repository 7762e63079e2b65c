#pragma once
// What a state dump shows of an engine part beyond its fields (Part::state), as JSON.
#include "platform/engine/codec.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

// An object of the keys the part wrote; empty for a part that shows nothing more.
json part_state(const Part& part);

}  // namespace gv
