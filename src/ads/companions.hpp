#pragma once
// The companions of the reward placements: the countdown beside a reward button, and the reward
// chest's animator flags.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {

// Keeps `rewardbutton` unpressable for 4 real seconds, counts `timeRemaining` down in scaled time
// into `countdown`, and hides `waitbutt` once it has run out (reached 0 or below).
class Five_Sec_ads : public Component {
 public:
  static constexpr double button_seconds = 4;

  // Editor-set.
  Ref<GameObject> waitbutt;
  Ref<Button> rewardbutton;
  Ref<Label> countdown;
  float timeRemaining = 5;

  void start() override;
  void update() override;

 private:
  Sequence ButtonVisible();
};

// Seconds with no decimal places, rounded to the nearest whole second, halves away from zero
// ("5" for 4.5); a value that rounds to zero shows "0", never "-0".
std::string whole_seconds(float seconds);

// A touch sets the reward chest's flags: "Chest" on a trigger contact, "Key" on a collision.
class Rewardads : public Component {
 public:
  // Its own object's animator, fetched when the component is created.
  Ref<Animator> anim;

  void awake() override;
  void on_trigger_enter_2d(const Collider2D& other) override;
  void on_collision_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
