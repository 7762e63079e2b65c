#pragma once
// The state of a running game as JSON, for `glintvale run --state`: the current scene, every object
// and component, the cursor, the scene loads so far, the files of the data folder and the 2D world's settings and
// latest contacts. Objects and components are listed in creation order and keys are sorted, so the same run gives the
// same bytes.
#include "platform/engine/codec.hpp"
#include "platform/engine/game.hpp"

namespace gv::scenario {

json game_state(Game& game);
// Writes it crash-safe: a temporary file beside `path`, renamed over it.
void write_state(Game& game, const std::string& path);

// Numbers that are exactly a float written as that float's shortest form (0.1, not
// 0.10000000149011612), in place, all through `j`.
void tidy_floats(json& j);
// Contacts as scenarios write them: [{"kind", "object" (the one told), "other"}, ...].
json contacts_json(const std::vector<ContactRecord>& contacts);

}  // namespace gv::scenario
