#pragma once
// The game's clocks: frames run, and scaled and real seconds since the game began.
//
// Summing a frame step such as 1/60 s into a double drifts: after a day of frames the sum is off
// by more than the timers' tolerance. Here each clock is its value at the last change of the frame
// step or time scale plus (whole frames since then) × (seconds per frame), one rounding per read,
// so the error does not grow with the number of frames.
#include <cstdint>

namespace gv {

class FrameTime {
 public:
  void advance() {
    ++frame_;
    ++since_change_;
  }
  void set_step(double seconds) {
    rebase();
    step_ = seconds;
  }
  void set_scale(double scale) {
    rebase();
    scale_ = scale;
  }

  std::uint64_t frame() const { return frame_; }
  double step() const { return step_; }
  double scale() const { return scale_; }
  double delta() const { return step_ * scale_; }  // scaled seconds per frame
  double scaled() const { return scaled_base_ + static_cast<double>(since_change_) * delta(); }
  double real() const { return real_base_ + static_cast<double>(since_change_) * step_; }

 private:
  void rebase() {
    scaled_base_ = scaled();
    real_base_ = real();
    since_change_ = 0;
  }

  double step_ = 1.0 / 60.0;
  double scale_ = 1.0;
  double scaled_base_ = 0, real_base_ = 0;
  std::uint64_t since_change_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace gv
