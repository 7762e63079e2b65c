/*
 * Publishes the combat components to the engine's registry, tying class and field names to C++
 * types and members. Hazards and the encounter are spelled out type by type, while the boss phases
 * and wave counters are added from their own tables by register_phases(). The strings are the
 * contract with the scene files: a member can be renamed on the C++ side alone, but a changed
 * string no longer matches the scenes.
 */
#include <memory>

#include "combat/encounter.hpp"
#include "combat/hazards.hpp"
#include "combat/phases.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {
void register_hazards(Registry& r) {
  // A health value set in a scene lasts only until start(), which overwrites it with maxhealth.
  // The query yields a fraction: 30 of 120 gives 0.25.
  r.add<Enemy_Health>()
      .doc("an enemy's health bar: shown from the first damage, the enemy removed at 0")
      .field("health", &Enemy_Health::health, "set to maxhealth at start; lowered by others")
      .field("maxhealth", &Enemy_Health::maxhealth)
      .field("healthbarUI", &Enemy_Health::healthbarUI, "the bar")
      .field("slider", &Enemy_Health::slider)
      .query("calculatehealth", &Enemy_Health::calculatehealth);
  // Needs an Enemy_Health on the same object, as a hit goes straight to it. With the default
  // damage of 10, a maxhealth of 30 is used up by the third hit.
  r.add<Enemy_Hit>()
      .doc("each of the hero's projectiles that enters lowers the Enemy_Health here and is hidden")
      .field("damage", &Enemy_Hit::damage, "health taken per hit");
  r.add<enemies_shutdown>()
      .doc("the hero's arrival switches off each listed enemy's weapon and shooting on sight")
      .field("Enemies", &enemies_shutdown::Enemies);
  // Kill4enemies_script must be the object holding this very component, because the counter
  // switches itself off through that reference.
  r.add<Kill_4Enemeis>()
      .doc("counts the active \"Enemy\" objects; none left: starts the animation, once")
      .field("countenemy", &Kill_4Enemeis::countenemy)
      .field("anime", &Kill_4Enemeis::anime)
      .field("Kill4enemies_script", &Kill_4Enemeis::Kill4enemies_script, "carries this component");
  r.add<player_collison_constraints>()
      .doc("the hero's arrival switches off its box collider")
      .field("player", &player_collison_constraints::player);
  r.add<OnColide>().doc("any contact starts the trap's animation").field("anime", &OnColide::anime);
  r.add<Blocks_level12>()
      .doc("the hero's arrival starts the block's animation and hides Block")
      .field("Block", &Blocks_level12::Block)
      .field("AnyBlock", &Blocks_level12::AnyBlock);
  // The inherited waypoints go by "points" here but by "positions" for the boss's movers; both
  // names lead to the same member of WaypointPatrol.
  r.add<Deer_run>()
      .doc("runs its waypoints in a loop at 10 units a second")
      .field("points", &Deer_run::waypoints)
      .field("nowposition", &Deer_run::target, "state: the waypoint run to")
      .field("index", &Deer_run::index, "state")
      .field("Speed", &Deer_run::Speed, "state: 10 when created");
  r.add<Move_Eyes>()
      .doc("an eye offset toward its target, scaled by power, at most maxDistance from its parent")
      .field("power", &Move_Eyes::power)
      .field("maxDistance", &Move_Eyes::maxDistance)
      .field("target", &Move_Eyes::target);
}

void register_encounter(Registry& r) {
  // BossEnemy is the boss's object here, whereas the wave counters use the same name for its
  // animator.
  r.add<Instantiate_Boss>()
      .doc("entry trigger: the hero starts BossMovements, and 5 s later the first phase")
      .field("BossMovements", &Instantiate_Boss::BossMovements)
      .field("ThisObject", &Instantiate_Boss::ThisObject, "the trigger's own object")
      .field("BossEnemy", &Instantiate_Boss::BossEnemy, "carries Phase_one")
      .field("BossBarrier", &Instantiate_Boss::BossBarrier);
  r.add<instantiate_music>()
      .doc("music trigger: the hero swaps music1 for music2; music3's source starts 2 s later")
      .field("music1", &instantiate_music::music1)
      .field("music2", &instantiate_music::music2)
      .field("music3", &instantiate_music::music3);
  // Despite its name, Phase1script is asked for all six sleeping phases, so that one object must
  // carry each of them.
  r.add<Boss_Sleep_state>()
      .doc("sleep spot: the boss falls asleep, phases one to six stop, the barrier's change goes on")
      .field("Bossanime", &Boss_Sleep_state::Bossanime)
      .field("Phase1script", &Boss_Sleep_state::Phase1script, "the boss object")
      .field("BossBarier", &Boss_Sleep_state::BossBarier)
      .field("phase1points", &Boss_Sleep_state::phase1points);
  r.add<Boss_State_change>()
      .doc("Changebehave puts the boss animator into the patrol state")
      .field("Bossanime", &Boss_State_change::Bossanime)
      .routine("Changebehave", &Boss_State_change::Changebehave);
  // The animator is BossAnime here and Bossanime in the two types above; the names differ only by
  // a capital, so they are easy to mix up.
  r.add<Boss_dead_state>()
      .doc("death spot: any contact puts the boss into the dead state")
      .field("BossAnime", &Boss_dead_state::BossAnime)
      .field("Bossendingspot", &Boss_dead_state::Bossendingspot);
  r.add<Boss_power>()
      .doc("shows the boss's current health every frame")
      .field("BossEnemy", &Boss_power::BossEnemy, "carries the health ability")
      .field("BossPower", &Boss_power::BossPower);
  // Has the same base as the phase movers, but its current target is named Nextposition instead of
  // nowposition.
  r.add<Boss_Movements>()
      .doc("patrols its waypoints for ever, showing BossSleep at each lap's end")
      .field("positions", &Boss_Movements::waypoints)
      .field("Objectspeed", &Boss_Movements::Objectspeed, "world units per second")
      .field("BossSleep", &Boss_Movements::BossSleep)
      .field("Nextposition", &Boss_Movements::target, "state: the waypoint moved to")
      .field("index", &Boss_Movements::index, "state");
}
}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_combat(Registry& r) {
  register_hazards(r);
  register_encounter(r);
  register_phases(r);
  // The instance is looked up at each call and not captured, so the value follows the ending as it
  // appears and is destroyed, and is null while there is none.
  r.add_class_value("Ending_Phase.instence",
                    [](Game& game) -> const Component* { return Ending_Phase::instence(game); });
}

}  // namespace gv
