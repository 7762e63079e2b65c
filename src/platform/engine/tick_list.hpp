#pragma once
// An ordered list of components for one phase (start-up, per-frame, late per-frame). Removal
// during a pass leaves a hole; additions wait in a pending list and are merged, in order, by the
// next flush. A pass therefore never sees a component added during that pass.
#include <algorithm>
#include <vector>

#include "platform/engine/component.hpp"

namespace gv {

class TickList {
 public:
  explicit TickList(int which) : which_(which) {}

  bool contains(const Component& c) const { return c.slots_[which_] != kNone; }
  void set(Component& c, bool member) {
    if (member == contains(c)) return;
    member ? add(c) : remove(c);
  }

  void flush() {
    if (holes_) {
      std::erase(items_, nullptr);
      holes_ = false;
      renumber(0);
    }
    if (pending_.empty()) return;
    std::sort(pending_.begin(), pending_.end(), by_order);
    const auto old_size = items_.size();
    items_.insert(items_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (old_size != 0 && by_order(items_[old_size], items_[old_size - 1])) {
      std::inplace_merge(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(old_size), items_.end(), by_order);
      renumber(0);
    } else {
      renumber(old_size);
    }
  }

  bool has_pending() const { return !pending_.empty(); }

  // Visits the members present at the last flush, skipping those removed since. The list is
  // never reallocated during a pass (additions wait in pending_), so its storage stays put.
  template <class F>
  void for_each(F&& f) {
    Component* const* items = items_.data();
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Components live wherever their objects were made; fetching a few ahead hides the wait
      // for memory that dominates a pass over thousands of them.
      if (i + kAhead < n)
        if (const Component* next = items[i + kAhead]) __builtin_prefetch(next);
      if (Component* c = items[i]) f(*c);
    }
  }

 private:
  static constexpr std::int32_t kNone = -1;
  static constexpr std::int32_t kPending = -2;
  static constexpr std::size_t kAhead = 16;
  static bool by_order(const Component* a, const Component* b) { return a->order_key_ < b->order_key_; }

  void add(Component& c) {
    c.slots_[which_] = kPending;
    pending_.push_back(&c);
  }
  void remove(Component& c) {
    const std::int32_t slot = c.slots_[which_];
    c.slots_[which_] = kNone;
    if (slot == kPending) {
      std::erase(pending_, &c);
    } else {
      items_[static_cast<std::size_t>(slot)] = nullptr;
      holes_ = true;
    }
  }
  void renumber(std::size_t from) {
    for (std::size_t i = from; i < items_.size(); ++i) items_[i]->slots_[which_] = static_cast<std::int32_t>(i);
  }

  int which_;
  std::vector<Component*> items_;
  std::vector<Component*> pending_;
  bool holes_ = false;
};

}  // namespace gv
