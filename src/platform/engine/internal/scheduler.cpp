/*
 * Keeps suspended coroutines in four lists, by what they wait for: scaled time, real time, a later
 * frame or the end of the frame. The lists own the handles: wait() files one, and the resume
 * passes take it out before running it, so a sequence that waits again is filed anew. A sequence
 * whose owner is no longer alive is destroyed instead of resumed, either when its turn comes or
 * earlier in drop_dead().
 */
#include "platform/engine/scheduler.hpp"

#include <algorithm>

#include "platform/engine/game.hpp"

namespace gv {
namespace {
// A frame step such as 1/60 s is not exact in binary; a wait of exactly 3 s must not miss its
// frame by a rounding error.
constexpr double kTimeEpsilon = 1e-9;

// The epoch must match too: a sequence begun under an earlier epoch counts as dead even if its
// object is active again.
bool owner_alive(const Sequence::promise_type& p) {
  const GameObject* o = p.game->object(p.owner_object);
  return o != nullptr && o->active_in_hierarchy() && o->epoch() == p.epoch;
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
  for (auto* list : {&scaled_, &real_}) {
    for (auto& t : *list) t.h.destroy();
    list->clear();
  }
  for (auto& w : frame_) w.h.destroy();
  frame_.clear();
  for (auto h : end_) h.destroy();
  end_.clear();
}

void Scheduler::resume(Sequence::handle_type h) {
  if (!owner_alive(h.promise())) {
    h.destroy();
    return;
  }
  // Asking done() afterwards needs a sequence that stays suspended at its end; one that freed
  // itself would leave h dangling.
  h.resume();
  if (h.done()) h.destroy();
}

void Scheduler::wait(Sequence::handle_type h, WaitKind kind, double seconds, double scaled_now, double real_now,
                     std::uint64_t frame) {
  // Marks the order number of the frame's first timed wait. If order_ is 40 then, later timers of
  // that frame take 41, 42 and the mark stays 40.
  if ((kind == WaitKind::scaled || kind == WaitKind::real) && wait_frame_ != frame) {
    wait_frame_ = frame;
    frame_first_order_ = order_;
  }
  switch (kind) {
    case WaitKind::scaled:
      scaled_.push_back({scaled_now + seconds, order_++, h});
      std::push_heap(scaled_.begin(), scaled_.end(), later);
      break;
    case WaitKind::real:
      real_.push_back({real_now + seconds, order_++, h});
      std::push_heap(real_.begin(), real_.end(), later);
      break;
    case WaitKind::frame:
      frame_.push_back({h, frame});
      break;
    case WaitKind::end_of_frame:
      end_.push_back(h);
      break;
  }
}

void Scheduler::resume_heap(std::vector<Timer>& heap, double now, std::uint64_t frame) {
  while (!heap.empty() && heap.front().due <= now + kTimeEpsilon) {
    std::pop_heap(heap.begin(), heap.end(), later);
    // Copied and popped before resuming, since the sequence may push a new timer into this same
    // heap.
    const Timer t = heap.back();
    heap.pop_back();
    if (began_in(t, frame)) {
      // Set aside until the loop ends: a zero-second wait is already due, so pushing it back here
      // would pop it again without end.
      deferred_.push_back(t);
      continue;
    }
    resume(t.h);
  }
  for (const Timer& t : deferred_) {
    heap.push_back(t);
    std::push_heap(heap.begin(), heap.end(), later);
  }
  deferred_.clear();
}

void Scheduler::resume_due(double scaled_now, double real_now, std::uint64_t frame) {
  // Waits begun in this frame (by start-ups, contacts, calls or updates) sit at the end of the
  // list; they carry over, ahead of the waits that the resumed ones begin now.
  frame_scratch_.swap(frame_);
  // Relies on frame_ being in frame order: in frame 7, entries from 6, 6, 7 resume two and carry
  // one over.
  const auto now =
      std::find_if(frame_scratch_.begin(), frame_scratch_.end(), [&](const FrameWait& w) { return w.frame == frame; });
  frame_.insert(frame_.end(), now, frame_scratch_.end());
  frame_scratch_.erase(now, frame_scratch_.end());
  for (const FrameWait& w : frame_scratch_) resume(w.h);
  frame_scratch_.clear();
  resume_heap(scaled_, scaled_now, frame);
  resume_heap(real_, real_now, frame);
}

void Scheduler::resume_end_of_frame() {
  // Swapped out first, so waits added while resuming go to end_ and not into the list being
  // walked.
  end_scratch_.swap(end_);
  for (auto h : end_scratch_) resume(h);
  end_scratch_.clear();
}

void Scheduler::drop_dead() {
  for (auto* heap : {&scaled_, &real_}) {
    auto dead =
        std::stable_partition(heap->begin(), heap->end(), [](const Timer& t) { return owner_alive(t.h.promise()); });
    for (auto it = dead; it != heap->end(); ++it) it->h.destroy();
    heap->erase(dead, heap->end());
    // Taking timers out breaks the heap order, which resume_heap() needs to find the earliest at
    // the front.
    std::make_heap(heap->begin(), heap->end(), later);
  }
  // A stable partition, because resume_due() cuts this list at the first wait of the current
  // frame.
  auto dead_frames = std::stable_partition(frame_.begin(), frame_.end(),
                                           [](const FrameWait& w) { return owner_alive(w.h.promise()); });
  for (auto it = dead_frames; it != frame_.end(); ++it) it->h.destroy();
  frame_.erase(dead_frames, frame_.end());
  auto dead_ends = std::stable_partition(end_.begin(), end_.end(), [](auto h) { return owner_alive(h.promise()); });
  for (auto it = dead_ends; it != end_.end(); ++it) it->destroy();
  end_.erase(dead_ends, end_.end());
}

}  // namespace gv
