#pragma once
// The platform services of one game (the ad SDK, the phone's hand-offs, the character framework's
// shared level manager): each one owned by the game, made at its first use on the main thread and
// destroyed, newest first, when the game begins to shut down, while the posted-work queue, the
// objects and everything else of the game are still whole. The engine knows no service by name: a
// platform layer names its own type, made from the game (`T(Game&)`) or, without that
// constructor, by default.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace gv {

class Game;

class Services {
 public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  ~Services() { close(); }

  // The game's service of type T, made now if it has none. Refused once close() has begun: a
  // service made then would outlive what it may touch.
  template <class T>
  T& get(Game& game) {
    auto& slot = slot_of<T>();
    if (!slot) {
      if (closed_) throw std::logic_error("a platform service was asked for after the game began to shut down");
      if constexpr (std::is_constructible_v<T, Game&>)
        slot = std::make_unique<Holder<T>>(game);
      else
        slot = std::make_unique<Holder<T>>();
      made_.push_back(index_of<T>());
    }
    return static_cast<Holder<T>*>(slot.get())->value;
  }
  // The service of type T if it has been made, else null (and none is made).
  template <class T>
  T* find() {
    const std::size_t i = index_of<T>();
    return i < slots_.size() && slots_[i] ? &static_cast<Holder<T>*>(slots_[i].get())->value : nullptr;
  }

  // Destroys every service, the last made first, and refuses new ones from then on.
  void close() {
    closed_ = true;
    while (!made_.empty()) {
      const std::size_t i = made_.back();
      made_.pop_back();
      slots_[i].reset();
    }
  }

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Holder : Base {
    Holder() = default;
    explicit Holder(Game& game) : value(game) {}
    T value{};
  };
  static std::size_t next_index();
  // A slot number per type, taken once: routines reach services every frame, so no lookup by name.
  template <class T>
  static std::size_t index_of() {
    static const std::size_t index = next_index();
    return index;
  }
  template <class T>
  std::unique_ptr<Base>& slot_of() {
    const std::size_t i = index_of<T>();
    if (i >= slots_.size()) slots_.resize(i + 1);
    return slots_[i];
  }

  std::vector<std::unique_ptr<Base>> slots_;
  std::vector<std::size_t> made_;  // slot numbers in the order made
  bool closed_ = false;
};

}  // namespace gv
