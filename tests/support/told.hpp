#pragma once
// A component that writes every contact its object is told into the log: "Hero enter Coin1",
// "Coin1 exit Hero", "Ball hit Floor".
#include "platform/engine/game.hpp"

namespace gv::testing {

class Told : public Component {
 public:
  void on_trigger_enter_2d(const Collider2D& o) override { say("enter", o); }
  void on_trigger_exit_2d(const Collider2D& o) override { say("exit", o); }
  void on_collision_enter_2d(const Collider2D& o) override { say("hit", o); }

 private:
  void say(const char* what, const Collider2D& o) {
    game().log().info(object().name() + " " + what + " " + o.object.name());
  }
};

}  // namespace gv::testing
