/*
 * Holds small helpers for the fight: setting the boss animator's parameters from a table row
 * chosen by state, switching the barrier, counting enemies onto a label, and finding a component
 * by name. They keep no state of their own; their effects land on the objects passed in.
 */
#include "combat/boss_parts.hpp"

#include <string>

#include "platform/engine/game.hpp"
#include "shared/tags.hpp"

namespace gv {

namespace {
struct Write {
  const char* parameter;
  bool value;
};
// The order of each row is the order the animator sees the writes in.
constexpr Write kPatrol[] = {{"Patroltrue", true}, {"activatetrue", false}, {"Deactivatetrue", false}};
constexpr Write kAsleep[] = {{"Patroltrue", false}, {"activatetrue", false}, {"Deactivatetrue", true}};
constexpr Write kAwake[] = {{"Patroltrue", false}, {"activatetrue", true}, {"Deactivatetrue", false}};
// Only this row writes Death, and it does so last, once the other three flags are false. The other
// rows leave Death as it stands.
constexpr Write kDead[] = {{"activatetrue", false}, {"Deactivatetrue", false}, {"Patroltrue", false}, {"Death", true}};

template <std::size_t N>
void write_all(Animator& a, const Write (&writes)[N]) {
  for (const Write& w : writes) a.set_bool(w.parameter, w.value);
}
}  // namespace

void set_boss_state(Animator& boss, BossState state) {
  switch (state) {
    case BossState::patrol:
      return write_all(boss, kPatrol);
    case BossState::asleep:
      return write_all(boss, kAsleep);
    case BossState::awake:
      return write_all(boss, kAwake);
    case BossState::dead:
      return write_all(boss, kDead);
  }
}

void set_barrier(Animator& barrier, bool change) {
  barrier.set_enabled(true);
  barrier.set_bool("change", change);
}

bool show_enemy_count(Game& game, Label& label) {
  label.text = "Enemies: " + std::to_string(game.count_with_tag(kEnemyTag));
  return label.text == "Enemies: 0";
}

Component& require_named(GameObject& object, const char* type_name) {
  // The lookup gives a null pointer when nothing matches, so it is tested before being turned into
  // a reference.
  if (Component* c = object.component_named(type_name)) return *c;
  throw MissingComponent(quoted_name(object.name()) + " has no " + type_name);
}

}  // namespace gv
