#pragma once
// Waiting sequences: two timer heaps (scaled and real time), a next-frame list and an
// end-of-frame list. Only due entries are touched in a frame.
#include <cstdint>
#include <vector>

#include "platform/engine/sequence.hpp"

namespace gv {

class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  void wait(Sequence::handle_type h, WaitKind kind, double seconds, double scaled_now, double real_now,
            std::uint64_t frame);

  // Resumes what is due, in this order: one-frame waits, scaled waits, real-time waits; within
  // each by due time, then by the order in which they began waiting.
  void resume_due(double scaled_now, double real_now, std::uint64_t frame);
  void resume_end_of_frame();
  // Ends every waiting sequence whose object is gone or was deactivated (after a scene change).
  void drop_dead();
  // Ends every waiting sequence.
  void clear();
  std::size_t waiting() const { return scaled_.size() + real_.size() + frame_.size() + end_.size(); }

  // Resumes one sequence (also its first run); ends it when it finished or its object is gone.
  static void resume(Sequence::handle_type h);

 private:
  struct Timer {
    double due;
    std::uint64_t order;
    std::uint64_t frame;  // frame in which it began waiting: never due in that same frame
    Sequence::handle_type h;
  };
  static bool later(const Timer& a, const Timer& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
  void resume_heap(std::vector<Timer>& heap, double now, std::uint64_t frame);

  std::vector<Timer> scaled_, real_;
  struct FrameWait {
    Sequence::handle_type h;
    std::uint64_t frame;  // frame in which it began waiting: due in a later one
  };
  // Each list has a scratch twin it swaps with while resuming, so both keep their capacity
  // and a steady stream of waits allocates nothing.
  std::vector<FrameWait> frame_, frame_scratch_;
  std::vector<Sequence::handle_type> end_, end_scratch_;
  std::vector<Timer> deferred_;
  std::uint64_t order_ = 0;
};

}  // namespace gv
