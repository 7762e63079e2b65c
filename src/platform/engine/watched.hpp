#pragma once
// A drawn value that a renderer keeps from frame to frame: a label's text, a sprite, a colour, a
// rectangle. Assigning a different value moves one count of the whole process (`looks_version`),
// so a renderer that kept its last picture compares one number, not every field it draws.
//
//   Watched<std::string> text;
//   text = "120";                 // moves the count only when the text was not "120"
//   const std::string& s = text;  // reads are the plain value (or text.get())
//
// Assignment is the only way to change what is drawn (`unwatched()` serves the engine's wiring of
// references, which draws nothing), so no drawn change passes unseen. The count is shared by every game of the process
// (one changing makes the others look again, which costs them a look, never a stale picture).
#include <atomic>
#include <cstdint>
#include <ostream>
#include <type_traits>
#include <utility>

namespace gv {

namespace detail {
inline std::atomic<std::uint64_t> looks{1};
}  // namespace detail

inline std::uint64_t looks_version() { return detail::looks.load(std::memory_order_relaxed); }
inline void look_changed() { detail::looks.fetch_add(1, std::memory_order_relaxed); }

template <class T>
class Watched {
 public:
  Watched() = default;
  Watched(const Watched&) = default;
  // From a value of T, or what makes one: default member initialisers read as for a plain T.
  template <class U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Watched>) Watched(U&& u)
      : v_(std::forward<U>(u)) {}  // NOLINT: a value of T stands for one
  template <class U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Watched>) Watched& operator=(
      U&& u) {
    T next(std::forward<U>(u));
    const bool changed = !(next == v_);
    v_ = std::move(next);  // assigned even when equal: 0 and -0 compare equal
    if (changed) look_changed();
    return *this;
  }
  Watched& operator=(const Watched& other) { return *this = other.v_; }

  const T& get() const { return v_; }
  operator const T&() const { return v_; }  // NOLINT: reads as the plain value
  const T* operator->() const { return &v_; }
  // The value itself, for the engine's wiring that changes nothing drawn (a reference's owner).
  T& unwatched() { return v_; }

  friend bool operator==(const Watched& a, const Watched& b) { return a.v_ == b.v_; }
  template <class U>
  requires(!std::is_same_v<U, Watched> && requires(const T& t, const U& u) { t == u; }) friend bool operator==(
      const Watched& a, const U& b) {
    return a.v_ == b;
  }
  friend std::ostream& operator<<(std::ostream& out, const Watched& w) requires requires(std::ostream& o, const T& t) {
    o << t;
  }
  { return out << w.v_; }

 private:
  T v_{};
};

}  // namespace gv
