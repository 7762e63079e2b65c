#pragma once
// The frame of the boss fight: the entry and music triggers, the sleep and death spots, the
// patrol routine, the health readout and the boss's plain patroller.
#include "combat/patrol.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {

// The hero's arrival starts the boss's movement at once and the first phase 5 seconds later.
class Instantiate_Boss : public Component {
 public:
  Ref<Animator> BossMovements;
  Ref<GameObject> ThisObject;
  Ref<GameObject> BossEnemy;
  Ref<Animator> BossBarrier;

  void on_trigger_enter_2d(const Collider2D& other) override;
  Sequence startthis();
};

// The hero's arrival swaps the music objects; the boss music starts 2 seconds later.
class instantiate_music : public Component {
 public:
  Ref<GameObject> music1;
  Ref<GameObject> music2;
  Ref<GameObject> music3;

  void on_trigger_enter_2d(const Collider2D& other) override;
  Sequence WakeBoss();
};

// The boss reaching it falls asleep: phases one to six stop, the barrier's "change" goes on.
class Boss_Sleep_state : public Component {
 public:
  Ref<Animator> Bossanime;
  Ref<GameObject> Phase1script;
  Ref<Animator> BossBarier;
  Ref<GameObject> phase1points;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

class Boss_State_change : public Component {
 public:
  Ref<Animator> Bossanime;
  void Changebehave();
};

// Any contact puts the boss into the dead state and shows the ending spot.
class Boss_dead_state : public Component {
 public:
  Ref<Animator> BossAnime;
  Ref<GameObject> Bossendingspot;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// The boss's current health as plain decimal text, every frame.
class Boss_power : public Component {
 public:
  Ref<GameObject> BossEnemy;
  Ref<Label> BossPower;
  void update() override;
};

// Patrols for ever, showing `BossSleep` at the end of every lap.
class Boss_Movements : public WaypointPatrol {
 public:
  float Objectspeed = 0;
  Ref<GameObject> BossSleep;
  void start() override { aim_first(); }

 protected:
  float speed() const override { return Objectspeed; }
  void arrived(bool lap_end) override;
};

}  // namespace gv
