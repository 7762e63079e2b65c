/*
 * Runs the boss's phases and the enemy waves between them from two constant tables. A mover
 * patrols and, at its mark, shows the sleep spot and for some rows the wave; once no enemy is
 * active, the wave's counter disables that phase, enables the next and wakes the boss. The last
 * two rows follow the boss's health instead of a mark. Registration walks the same tables, so a
 * row's strings serve as class names, scene field names and the keys by which components are
 * looked up.
 */
#include "combat/phases.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "combat/boss_parts.hpp"
#include "platform/character/character.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

// ---- the phase movers ------------------------------------------------------------------------

using ObjectField = Ref<GameObject> PhaseMover::*;

// One action of a row's start list. The list runs in the order written, and object must be set for
// show and hide, since start() goes through it.
struct StartStep {
  enum Kind { aim_first, show, hide, enable_platform } kind;
  ObjectField object = nullptr;  // for show and hide
};

// What happens at the mark, and on every arrival.
enum class AtMark { sleep_and_wave, sleep_only, nothing };
// The row's health test, made on every arrival whether or not it falls on the mark.
enum class Check { none, leave_at_50, die_at_20 };

// One mover class as data. Movers hold a reference to their row and not a copy, so a row has to
// outlive them.
struct PhaseRules {
  const char* name;
  const char* wave_field;  // the field name of `wave`, or null
  std::vector<StartStep> start;
  AtMark at_mark;
  bool recomputes_mark;
  Check check;
  std::vector<std::pair<const char*, ObjectField>> objects;  // further object fields, by name
};

namespace {
constexpr std::int32_t kLeaveAtHealth = 50;
constexpr std::int32_t kDieAtHealth = 20;

using S = StartStep;
// Rows are filled by position, so a member inserted into PhaseRules shifts the meaning of what
// follows it. Ending_Phase must stay last, because kEnding takes the final element.
const PhaseRules kPhases[] = {
    {"Phase_one", "FirstphaseEnemies", {{S::aim_first}}, AtMark::sleep_and_wave, true, Check::none, {}},
    {"Phase_seconed", "SecondphaseEnemies", {{S::aim_first}}, AtMark::sleep_and_wave, true, Check::none, {}},
    {"Phase_Third", "ThirdphaseEnemies", {{S::aim_first}}, AtMark::sleep_and_wave, true, Check::none, {}},
    {"Phase_Fourth",
     "FourthphaseEnemies",
     {{S::show, &PhaseMover::wave}, {S::enable_platform}, {S::aim_first}},
     AtMark::sleep_only,
     true,
     Check::none,
     {}},
    {"Phase_Fivth",
     "FivthphaseEnemies",
     {{S::hide, &PhaseMover::BossPlateforms},
      {S::hide, &PhaseMover::Barrierposition1},
      {S::show, &PhaseMover::Barrierposition2},
      {S::show, &PhaseMover::Battleplateform},
      {S::aim_first}},
     AtMark::sleep_and_wave,
     true,
     Check::none,
     {{"BossPlateforms", &PhaseMover::BossPlateforms},
      {"Barrierposition1", &PhaseMover::Barrierposition1},
      {"Barrierposition2", &PhaseMover::Barrierposition2},
      {"Battleplateform", &PhaseMover::Battleplateform}}},
    {"Phase_Sixth",
     "SixthphaseEnemies",
     {{S::show, &PhaseMover::wave}, {S::aim_first}},
     AtMark::sleep_only,
     true,
     Check::none,
     {}},
    {"Phase_Seventh",
     nullptr,
     {{S::aim_first}, {S::hide, &PhaseMover::BossBarrier}, {S::show, &PhaseMover::Finalplateforms}},
     AtMark::nothing,
     true,
     Check::leave_at_50,
     {{"CycloneEnemy", &PhaseMover::CycloneEnemy},
      {"BossBarrier", &PhaseMover::BossBarrier},
      {"Finalplateforms", &PhaseMover::Finalplateforms}}},
    {"Ending_Phase",
     nullptr,
     {{S::aim_first}},
     AtMark::nothing,
     false,
     Check::die_at_20,
     {{"CycloneEnemy", &PhaseMover::CycloneEnemy}, {"Boss_Ending_spot", &PhaseMover::Boss_Ending_spot}}},
};
const PhaseRules& kEnding = kPhases[std::size(kPhases) - 1];

std::int32_t health_of(GameObject& boss) { return boss.require<HealthAbility>().current_health(); }

// Held in the game's statics and not in a global, so each running game has a slot of its own.
struct EndingInstance {
  Ref<Ending_Phase> instence;
};
}  // namespace

// Carries out the row's start list on this mover's own fields. Phase_Fivth, for instance, hides
// two objects, shows two others and only then aims at waypoint 0.
void PhaseMover::start() {
  for (const StartStep& s : rules_.start) {
    switch (s.kind) {
      case StartStep::aim_first:
        aim_first();
        break;
      case StartStep::show:
        (this->*s.object)->set_active(true);
        break;
      case StartStep::hide:
        (this->*s.object)->set_active(false);
        break;
      case StartStep::enable_platform:
        Bossplateform->set_enabled(true);
        break;
    }
  }
}

// The lap end is handled before the mark is tested, so on that arrival the test sees the new mark
// and index 0.
void PhaseMover::arrived(bool lap_end) {
  if (lap_end) {
    // index is the waypoint count here, so the mark climbs toward the end of the lap, rounding
    // down. From 0 with four waypoints it becomes 2, then 3, and stays there, since (3 + 4) / 2 is
    // 3.
    if (rules_.recomputes_mark) mid = (mid + index) / 2;
    index = 0;
    game().log().info(std::to_string(mid));
  }
  // index already names the next waypoint: a mark of 2 is met on reaching waypoint 1.
  if (index == mid && rules_.at_mark != AtMark::nothing) {
    BossSleep->set_active(true);
    if (rules_.at_mark == AtMark::sleep_and_wave) wave->set_active(true);
  }
  health_check();
}

// Health is read only on arrival, so a drop between waypoints takes effect at the next one. Both
// limits are inclusive: at 51 Phase_Seventh goes on, at 50 it leaves the level.
void PhaseMover::health_check() {
  switch (rules_.check) {
    case Check::none:
      return;
    case Check::leave_at_50:
      if (health_of(*CycloneEnemy) > kLeaveAtHealth) return;
      require_named(*CycloneEnemy, rules_.name).set_enabled(false);
      level_manager(game()).go_to_level(LevelName);
      return;
    case Check::die_at_20:
      if (health_of(*CycloneEnemy) > kDieAtHealth) return;
      set_boss_state(*BossAnime, BossState::dead);
      Boss_Ending_spot->set_active(true);
      // Stops the patrol, so no later arrival stages the death again.
      require_named(*CycloneEnemy, rules_.name).set_enabled(false);
      return;
  }
}

Ending_Phase::Ending_Phase() : PhaseMover(kEnding) {}

// Claims the slot when it is empty. The comparison with this keeps the holder from destroying its
// own object should awake run again.
void Ending_Phase::awake() {
  Ref<Ending_Phase>& instence = game().statics<EndingInstance>().instence;
  if (!instence)
    instence = this;
  else if (instence.get() != this)
    object().destroy();
}

Ending_Phase* Ending_Phase::instence(Game& game) { return game.statics<EndingInstance>().instence.get(); }

// ---- the wave counters -----------------------------------------------------------------------

struct CounterRules {
  // Both the class name registered for the counter and the key by which hand_over() finds it on
  // group in order to stop it.
  const char* name;
  const char* current_phase;
  // The scene's name for the current_phase reference. Like next_field and group_field it changes
  // from row to row, while the member behind it stays the same.
  const char* current_field;
  const char* next_phase;
  const char* next_field;
  const char* group_field;
  bool next_on_first;       // the next phase is enabled before the current one is disabled
  bool hides_group;         // the wave's object is deactivated before the counter stops
  bool platforms_at_start;  // `BossPlateforms` is enabled once before the first frame
};

namespace {
// The rows form a chain: each next_phase is the current_phase of the row below, from Phase_one up
// to Phase_Seventh. Spelling and capitals differ between rows and act as lookup keys, so they
// cannot be evened out here alone.
const CounterRules kCounters[] = {
    {"Phase_one_Enemeis", "Phase_one", "Phase1script", "Phase_seconed", "Phase2script", "Phase_one_Enemy", false, false,
     false},
    {"phase_seconed_Enemies", "Phase_seconed", "Phase2script", "Phase_Third", "Phase3script", "Phase_seconed_Enemies",
     false, false, false},
    {"Phase_third_enemies", "Phase_Third", "Phase3script", "Phase_Fourth", "Phase4script", "Phase_third_Enemies", false,
     true, false},
    {"Phase_Fourth_enemies", "Phase_Fourth", "Phase4script", "Phase_Fivth", "Phase5script", "Phase_fourth_Enemies",
     false, true, true},
    {"Phase_Fivth_enemies", "Phase_Fivth", "Phase5script", "Phase_Sixth", "Phase6script", "Phase_Fivth_Enemies", false,
     true, false},
    {"Phase_sixth_Enemies", "Phase_Sixth", "Phase6script", "Phase_Seventh", "Phase7script", "Phase_Sixth_Enemies", true,
     true, false},
};
}  // namespace

void WaveCounter::start() {
  if (rules_.platforms_at_start) BossPlateforms->set_enabled(true);
}

void WaveCounter::update() {
  if (show_enemy_count(game(), *countenemy)) hand_over();
}

// Undoes what the sleep spot did: the barrier's flag goes off, the spot is hidden and the boss
// animator is woken, with the next mover enabled in place of the finished one. The finished mover
// is disabled even if the sleep spot has stopped it already.
void WaveCounter::hand_over() {
  if (rules_.next_on_first) {
    require_named(*next_phase, rules_.next_phase).set_enabled(true);
    require_named(*current_phase, rules_.current_phase).set_enabled(false);
  } else {
    require_named(*current_phase, rules_.current_phase).set_enabled(false);
    require_named(*next_phase, rules_.next_phase).set_enabled(true);
  }
  set_barrier(*BossBarier, false);
  BossSleep->set_active(false);
  BossEnemy->set_enabled(true);
  set_boss_state(*BossEnemy, BossState::awake);
  if (rules_.hides_group) group->set_active(false);
  // Ends the counter's updates; otherwise the hand-over would run again on every frame without
  // enemies.
  require_named(*group, rules_.name).set_enabled(false);
}

// ---- registration ----------------------------------------------------------------------------

namespace {
// Adds the optional fields only where the row makes use of them. It is a template because
// Ending_Phase and PhaseMover have builders of different types, though the members registered all
// come from PhaseMover and its base.
template <class T>
void mover_fields(TypeBuilder<T>& b, const PhaseRules& p) {
  b.field("positions", &PhaseMover::waypoints, "the phase's waypoints, in patrol order")
      .field("Speed", &PhaseMover::Speed, "world units per second")
      .field("nowposition", &PhaseMover::target, "state: the waypoint moved to")
      .field("index", &PhaseMover::index, "state: that waypoint's number")
      .field("mid", &PhaseMover::mid, "state: the mark, recomputed at each lap's end");
  if (p.at_mark != AtMark::nothing) b.field("BossSleep", &PhaseMover::BossSleep, "the phase's sleep spot");
  // Depends on the name and not on the mark, since Phase_Fourth and Phase_Sixth show their wave at
  // start instead.
  if (p.wave_field) b.field(p.wave_field, &PhaseMover::wave, "the phase's wave of enemies");
  for (const auto& [name, member] : p.objects) b.field(name, member);
  if (std::any_of(p.start.begin(), p.start.end(),
                  [](const StartStep& s) { return s.kind == StartStep::enable_platform; }))
    b.field("Bossplateform", &PhaseMover::Bossplateform, "enabled at start-up");
  if (p.check == Check::leave_at_50) b.field("LevelName", &PhaseMover::LevelName, "the level gone to at health 50");
  if (p.check == Check::die_at_20) b.field("BossAnime", &PhaseMover::BossAnime, "the boss animator");
}
}  // namespace

void register_phases(Registry& r) {
  for (const PhaseRules& p : kPhases) {
    // Told apart by address, not by name. The ending has a type of its own whose constructor picks
    // the row, so it needs no factory.
    if (&p == &kEnding) {
      mover_fields(r.add<Ending_Phase>(p.name).doc("the boss's last stage: dies at health 20 on reaching a waypoint"),
                   p);
      continue;
    }
    // The factory refers to the row, and so does the mover it makes; kPhases has static storage,
    // so both references stay valid after this loop.
    mover_fields(r.add<PhaseMover>(p.name, [&p] { return std::make_unique<PhaseMover>(p); })
                     .doc("a boss phase: patrols its waypoints and stages the phase"),
                 p);
  }
  for (const CounterRules& c : kCounters) {
    auto b = r.add<WaveCounter>(c.name, [&c] { return std::make_unique<WaveCounter>(c); })
                 .doc("counts the active \"Enemy\" objects; none left: hands over to the next phase, once")
                 .field("countenemy", &WaveCounter::countenemy)
                 .field("BossBarier", &WaveCounter::BossBarier, "the barrier animator")
                 .field("BossEnemy", &WaveCounter::BossEnemy, "the boss animator")
                 .field(c.current_field, &WaveCounter::current_phase, "carries the current phase")
                 .field(c.next_field, &WaveCounter::next_phase, "carries the next phase")
                 .field(c.group_field, &WaveCounter::group, "the wave's object, carrying this counter")
                 .field("BossSleep", &WaveCounter::BossSleep, "the current phase's sleep spot");
    if (c.platforms_at_start) b.field("BossPlateforms", &WaveCounter::BossPlateforms, "enabled at start-up");
  }
}

}  // namespace gv
