// Starting, resuming and failing timed sequences; their waits go to the scheduler.
#include "platform/engine/game.hpp"

namespace gv {

void Component::start_sequence(const char* name, Sequence sequence) {
  if (!object_->active_in_hierarchy()) {
    // It would end at once, unseen: say so, and let the routine that asked go on.
    game().report(*this, name, GameError("cannot start a sequence on an inactive object"));
    return;
  }
  auto h = sequence.release();
  auto& p = h.promise();
  p.game = &game();
  p.owner = this;
  p.owner_object = object_->handle();
  p.epoch = object_->epoch();
  p.name = name;
  Scheduler::resume(h);
}

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    game->report(*owner, name, e);
  }
}

void Wait::await_suspend(Sequence::handle_type h) const {
  Game& g = *h.promise().game;
  g.scheduler_.wait(h, kind, seconds, g.time(), g.real_time(), g.frame_count());
}

}  // namespace gv
