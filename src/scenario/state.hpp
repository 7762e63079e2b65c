#pragma once
// The state of a running game as JSON, for `glintvale run --state`: the current scene, every object
// and component, the cursor, the scene loads so far and the files of the data folder. Objects and
// components are listed in creation order and keys are sorted, so the same run gives the same bytes.
#include "platform/engine/game.hpp"

namespace gv::scenario {

json game_state(Game& game);

}  // namespace gv::scenario
