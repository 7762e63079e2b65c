#pragma once
// The boss's phases: one mover serves the seven phases and the ending, one counter the six enemy
// waves; each class name's differences are a row of a table (phases.cpp). `Ending_Phase` keeps
// the running game's one instance, `Ending_Phase::instence(game)`.
#include <cstdint>
#include <string>

#include "combat/patrol.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

class Registry;

// The phases that a sleep spot stops, in the order it stops them (not the seventh).
inline constexpr const char* kSleepingPhases[] = {"Phase_one",    "Phase_seconed", "Phase_Third",
                                                  "Phase_Fourth", "Phase_Fivth",   "Phase_Sixth"};

struct PhaseRules;

// Patrols the phase's waypoints, recomputing the mark at the end of each lap; at the mark it lets
// the phase's sleep spot (and wave) loose; on each arrival it makes the phase's health check.
class PhaseMover : public WaypointPatrol {
 public:
  explicit PhaseMover(const PhaseRules& rules) : rules_(rules) {}

  // Editor-set.
  float Speed = 0;
  Ref<GameObject> BossSleep;
  Ref<GameObject> wave;  // the phase's enemies, under the phase's own field name
  Ref<Animator> Bossplateform;
  Ref<GameObject> BossPlateforms, Barrierposition1, Barrierposition2, Battleplateform;
  Ref<GameObject> CycloneEnemy;
  Ref<GameObject> BossBarrier, Finalplateforms;
  std::string LevelName;
  Ref<Animator> BossAnime;
  Ref<GameObject> Boss_Ending_spot;
  // State.
  std::int32_t mid = 0;

  const PhaseRules& rules() const { return rules_; }
  void start() override;

 protected:
  float speed() const override { return Speed; }
  void arrived(bool lap_end) override;

 private:
  void health_check();
  const PhaseRules& rules_;
};

// The boss's last stage; the first one created is the game's instance, a later one removes its
// own object. A destroyed instance counts as none.
class Ending_Phase : public PhaseMover {
 public:
  Ending_Phase();
  void awake() override;
  // The instance, or null when there is none.
  static Ending_Phase* instence(Game& game);
};

struct CounterRules;

// Counts the active "Enemy" objects onto its label; when none is left it hands over to the next
// phase, once.
class WaveCounter : public Component {
 public:
  explicit WaveCounter(const CounterRules& rules) : rules_(rules) {}

  // Editor-set.
  Ref<Label> countenemy;
  Ref<Animator> BossBarier;
  Ref<Animator> BossEnemy;
  Ref<GameObject> current_phase;  // carries the current phase's mover
  Ref<GameObject> next_phase;     // carries the next phase's mover
  Ref<GameObject> group;          // the wave's object, carrying this counter
  Ref<GameObject> BossSleep;
  Ref<Animator> BossPlateforms;

  void start() override;
  void update() override;

 private:
  void hand_over();
  const CounterRules& rules_;
};

void register_phases(Registry& r);

}  // namespace gv
