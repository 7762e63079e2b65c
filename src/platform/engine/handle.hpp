#pragma once
// Generational handles: a stale handle is detected, never dereferenced.
#include <cstdint>
#include <vector>

namespace gv {

struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 means "no target"
  explicit operator bool() const { return generation != 0; }
  friend bool operator==(Handle, Handle) = default;
};

template <class T>
class SlotTable {
 public:
  Handle insert(T* item) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots_.size());
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.item = item;
    return {index, s.generation};
  }

  void erase(Handle h) {
    // Makes a repeated erase a no-op. Otherwise the index would enter free_ twice, and two later
    // inserts would share one slot.
    if (get(h) == nullptr) return;
    Slot& s = slots_[h.index];
    s.item = nullptr;
    if (++s.generation == 0) s.generation = 1;  // never hand out the null generation
    free_.push_back(h.index);
  }

  T* get(Handle h) const {
    if (!h || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.item : nullptr;
  }

 private:
  struct Slot {
    T* item = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

class GameObject;
class Component;

// A game's tables of live objects and components. References hold a pointer to them rather than
// to the game, so that following one is a few inlined instructions where the game is not known.
struct HandleTables {
  SlotTable<GameObject> objects;
  SlotTable<Component> components;
};

}  // namespace gv
