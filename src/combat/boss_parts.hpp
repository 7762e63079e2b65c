#pragma once
// What the fight's components share: the boss animator's four states, the barrier's "change"
// flag, the enemy count shown on a label, and looking a component up by its class name.
#include <cstddef>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

// The boss animator's states; every state writes all of its parameters, always in one order.
enum class BossState { patrol, asleep, awake, dead };
void set_boss_state(Animator& boss, BossState state);

// Enables the barrier animator, then writes its "change".
void set_barrier(Animator& barrier, bool change);

// Counts the active objects tagged "Enemy" onto the label as "Enemies: N"; true when the label
// now reads exactly "Enemies: 0".
bool show_enemy_count(Game& game, Label& label);

// The component of that registered class on the object, or MissingComponent naming both.
Component& require_named(GameObject& object, const char* type_name);

}  // namespace gv
