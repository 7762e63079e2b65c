#pragma once
// Timed sequences as C++20 coroutines.
//
//   Sequence coin() { co_await wait_real_seconds(3); ...; }
//   start_sequence("coin", coin());
//
// A sequence runs at once up to its first wait. Waits: scaled game seconds (stop while the time
// scale is 0), real seconds (do not), one frame, the end of the frame. A waiting sequence sits in a
// timer queue and costs nothing per frame. When it is due, it is resumed only if its component's
// scene object is still alive and has stayed active since the sequence started; otherwise it ends
// there, so a step never stops half-way. A failure inside a sequence ends that sequence and goes
// to the debug log, like any other routine.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/engine/handle.hpp"

namespace gv {

class Game;
class Component;

class Sequence {
 public:
  struct promise_type {
    Game* game = nullptr;
    Component* owner = nullptr;
    Handle owner_object;
    std::uint32_t epoch = 0;
    const char* name = "sequence";

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using handle_type = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Sequence& operator=(Sequence&&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  handle_type release() { return std::exchange(h_, {}); }

 private:
  explicit Sequence(handle_type h) : h_(h) {}
  handle_type h_;
};

enum class WaitKind { scaled, real, frame, end_of_frame };

struct Wait {
  WaitKind kind;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::handle_type h) const;
  void await_resume() const noexcept {}
};

inline Wait wait_seconds(double s) { return {WaitKind::scaled, s}; }
inline Wait wait_real_seconds(double s) { return {WaitKind::real, s}; }
inline Wait next_frame() { return {WaitKind::frame, 0}; }
inline Wait end_of_frame() { return {WaitKind::end_of_frame, 0}; }

}  // namespace gv
