/*
 * Stages the edges of the boss fight by switching animators, objects and the boss's phase
 * components on and off. The hero's triggers act at once and leave their delayed half to a
 * sequence, while the sleep and death spots set the boss animator's state when something enters
 * them. Phase components are reached by class name, so those strings must match the registered
 * names.
 */
#include "combat/encounter.hpp"

#include <string>

#include "combat/boss_parts.hpp"
#include "combat/phases.hpp"
#include "platform/character/character.hpp"
#include "platform/engine/game.hpp"
#include "shared/tags.hpp"

namespace gv {

void Instantiate_Boss::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  start_sequence("startthis", startthis());
  BossMovements->set_enabled(true);
}

Sequence Instantiate_Boss::startthis() {
  co_await wait_seconds(5);
  require_named(*BossEnemy, "Phase_one").set_enabled(true);
  ThisObject->set_active(false);
  BossBarrier->set_enabled(true);
}

void instantiate_music::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  music1->set_active(false);
  music2->set_active(true);
  start_sequence("WakeBoss", WakeBoss());
}

Sequence instantiate_music::WakeBoss() {
  co_await wait_seconds(2);
  music3->require<AudioSource>().set_enabled(true);
}

void Boss_Sleep_state::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kBossEnemyTag)) return;
  set_boss_state(*Bossanime, BossState::asleep);
  for (const char* phase : kSleepingPhases) require_named(*Phase1script, phase).set_enabled(false);
  set_barrier(*BossBarier, true);
  phase1points->set_active(false);
}

void Boss_State_change::Changebehave() { set_boss_state(*Bossanime, BossState::patrol); }

void Boss_dead_state::on_trigger_enter_2d(const Collider2D&) {
  set_boss_state(*BossAnime, BossState::dead);
  Bossendingspot->set_active(true);
}

void Boss_power::update() { BossPower->text = std::to_string(BossEnemy->require<HealthAbility>().current_health()); }

void Boss_Movements::arrived(bool lap_end) {
  if (!lap_end) return;
  // The index equals the waypoint count here, and without the reset the base would aim past the
  // list. With four waypoints it goes 1, 2, 3, and then 4 becomes 0.
  index = 0;
  BossSleep->set_active(true);
}

}  // namespace gv
