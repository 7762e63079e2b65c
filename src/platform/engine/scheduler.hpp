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
  // Kept small: a frame's resumes are pops from a heap of every waiting sequence.
  struct Timer {
    double due;
    std::uint64_t order;
    Sequence::handle_type h;
  };
  // A timer is never due in the frame in which it began waiting: those are the ones whose order
  // is at least the first order handed out in that frame.
  bool began_in(const Timer& t, std::uint64_t frame) const {
    return wait_frame_ == frame && t.order >= frame_first_order_;
  }
  // A function object, not a function: the heap algorithms then inline the comparison instead
  // of calling through a pointer at every step of a sift.
  struct Later {
    bool operator()(const Timer& a, const Timer& b) const { return a.due != b.due ? a.due > b.due : a.order > b.order; }
  };
  static constexpr Later later{};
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
  std::uint64_t wait_frame_ = UINT64_MAX;  // the frame of the latest timed wait
  std::uint64_t frame_first_order_ = 0;    // the first order handed out in that frame
};

}  // namespace gv
