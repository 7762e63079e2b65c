#pragma once
// An ordered list of components for one phase (start-up, per-frame, late per-frame). Removal
// during a pass leaves a hole; additions wait in a pending list and are merged, in order, by the
// next flush. A pass therefore never sees a component added during that pass.
// The list also knows its runs: stretches of consecutive members of one type (a type with an
// order of its own is one run), which the frame hands to that type's batch routine (registry.hpp).
#include <algorithm>
#include <cstdint>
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
      std::inplace_merge(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(old_size), items_.end(),
                         by_order);
      renumber(0);
    } else {
      renumber(old_size);
    }
  }

  bool has_pending() const { return !pending_.empty(); }
  // No member and none waiting: a pass would visit nothing.
  bool idle() const { return items_.empty() && pending_.empty(); }

  // Calls f(type, first, count) for each run of members of one type present at the last flush,
  // in list order. first points into the list itself: a member removed while its run is being
  // visited reads as nullptr from then on and must be skipped.
  template <class F>
  void for_each_run(F&& f) {
    Component* const* items = items_.data();
    for (const Run& r : runs_) f(*r.type, items + r.begin, static_cast<std::size_t>(r.end - r.begin));
  }

  // Visits the members present at the last flush, skipping those removed since. The list is
  // never reallocated during a pass (additions wait in pending_), so its storage stays put.
  template <class F>
  void for_each(F&& f) {
    Component* const* items = items_.data();
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (Component* c = items[i]) f(*c);
  }

 private:
  static constexpr std::int32_t kNone = -1;
  static constexpr std::int32_t kPending = -2;
  struct Run {
    const TypeInfo* type;
    std::uint32_t begin, end;
  };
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
  // Numbers the members from `from` on and rebuilds the runs from there; the runs before
  // `from` end at it. Renumbering already visits each of those members, so the runs cost little.
  void renumber(std::size_t from) {
    if (from == 0) runs_.clear();
    for (std::size_t i = from; i < items_.size(); ++i) {
      Component& c = *items_[i];
      const auto at = static_cast<std::uint32_t>(i);
      c.slots_[which_] = static_cast<std::int32_t>(i);
      if (!runs_.empty() && runs_.back().type == c.type_ && runs_.back().end == at)
        runs_.back().end = at + 1;
      else
        runs_.push_back({c.type_, at, at + 1});
    }
  }

  int which_;
  std::vector<Component*> items_;
  std::vector<Component*> pending_;
  std::vector<Run> runs_;
  bool holes_ = false;
};

}  // namespace gv
