/*
 * Keeps the best failing run so far and tries smaller variants of it, each judged by a replay. The
 * passes build their candidates from best_, and holds() decides: an accepted candidate replaces
 * best_ at once, so the next one builds on it. Dropping slices comes first, which leaves fewer
 * items for the later passes to try one by one.
 */
#include "explore/shrink.hpp"

#include <algorithm>

namespace gv::explore {

namespace {

class Shrinker {
 public:
  Shrinker(const Setup& setup, const PlayResult& run, ShrinkBudget budget)
      : setup_(setup), target_(*run.broken), budget_(budget) {
    best_.replay = run;
    // Inputs after the broken frame can't have caused it.
    for (const Item& item : run.items)
      if (item.frame <= target_.frame) best_.items.push_back(item);
  }

  Shrunk result() {
    // The run itself as its items replay it: a generated input the game refused is already out.
    if (!holds(best_.items)) return best_;
    drop_slices();
    shorten();
    move_earlier();
    drop_slices();  // moving inputs may have made some of them idle
    return best_;
  }

 private:
  bool spent() const { return best_.replays >= budget_.replays || frames_ >= budget_.frames; }

  // Whether the candidate still breaks the rule at the object, no later than the best so far.
  bool holds(const std::vector<Item>& candidate) {
    // A spent budget reads as a refusal, so the passes wind down with best_ intact.
    if (spent()) return false;
    ++best_.replays;
    PlayResult r = play(setup_, best_.replay.broken->frame, nullptr, candidate);
    frames_ += r.frames;
    if (!r.input_failed.empty() || !r.broken || r.broken->rule != target_.rule || r.broken->object != target_.object)
      return false;
    best_.items = candidate;
    best_.replay = std::move(r);
    return true;
  }

  void drop_slices() {
    std::size_t parts = 2;
    while (!best_.items.empty() && !spent()) {
      const std::size_t n = best_.items.size();
      parts = std::min(parts, n);
      const std::size_t size = (n + parts - 1) / parts;
      bool dropped = false;
      for (std::size_t start = 0; start < best_.items.size(); start += size) {
        std::vector<Item> rest;
        for (std::size_t i = 0; i < best_.items.size(); ++i)
          if (i < start || i >= start + size) rest.push_back(best_.items[i]);
        if (holds(rest)) {
          dropped = true;
          break;
        }
      }
      if (dropped) {
        // Keeps the slice size about the same: 8 items in 4 slices of 2 become 6 in 3.
        parts = std::max<std::size_t>(parts - 1, 2);
      } else {
        // With parts at n each slice is a single item, so no finer cut is left.
        if (parts >= n) break;
        parts = std::min(n, parts * 2);
      }
    }
  }

  static std::uint64_t shortest(const Item& item) { return item.kind == Item::Kind::drag ? 4 : 1; }

  void shorten() {
    for (std::size_t i = 0; i < best_.items.size() && !spent(); ++i) {
      while (best_.items[i].length > shortest(best_.items[i])) {
        std::vector<Item> candidate = best_.items;
        // A drag of 10 goes to 5, then to 4, where the loop ends.
        candidate[i].length = std::max(shortest(candidate[i]), candidate[i].length / 2);
        if (!holds(candidate)) break;
      }
    }
  }

  void move_earlier() {
    // Big jumps come first: from frame 9 the steps are 8, 4, 2 and 1, each taken from wherever the
    // last success left the item.
    for (std::size_t i = 0; i < best_.items.size() && !spent(); ++i)
      for (std::uint64_t by = (best_.items[i].frame - 1); by > 0 && !spent(); by /= 2) {
        std::vector<Item> candidate = best_.items;
        candidate[i].frame -= std::min(by, candidate[i].frame - 1);
        holds(candidate);
      }
  }

  const Setup& setup_;
  const Violation target_;
  ShrinkBudget budget_;
  Shrunk best_;
  std::uint64_t frames_ = 0;
};

}  // namespace

Shrunk shrink(const Setup& setup, const PlayResult& run, ShrinkBudget budget) {
  return Shrinker(setup, run, budget).result();
}

}  // namespace gv::explore
