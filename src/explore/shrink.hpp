#pragma once
// Cutting a run that broke a rule down to the fewest, shortest, earliest inputs that still break
// the same rule at the same object (delta debugging): drop halves of the inputs, then smaller
// slices down to single ones, then shorten holds, drags and pauses, then move inputs earlier.
// Every candidate is replayed from a fresh data folder; the budget is counted in replays and
// frames, never in time, so a seed shrinks to the same scenario on any machine and any --jobs.
#include <cstdint>

#include "explore/play.hpp"

namespace gv::explore {

struct ShrinkBudget {
  std::uint64_t replays = 1500;
  std::uint64_t frames = 60'000'000;
};

struct Shrunk {
  std::vector<Item> items;
  PlayResult replay;  // the last replay that broke the rule: its inputs and frame
  std::uint64_t replays = 0;
};

// `run` must have broken a rule. The result replays to the same rule and object.
Shrunk shrink(const Setup& setup, const PlayResult& run, ShrinkBudget budget = {});

}  // namespace gv::explore
