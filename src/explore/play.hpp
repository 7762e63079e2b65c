#pragma once
// One exploration run: a game played frame by frame from a seed's random inputs, or replayed from
// a given list of them, with the game's rules checked after every frame. The inputs are scenario
// steps carried out by the same step table as `glintvale run`, and every one delivered is kept
// with its frame, so the run becomes a scenario that replays it exactly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "explore/rules.hpp"
#include "scenario/files.hpp"
#include "scenario/timeline.hpp"

namespace gv {
class Registry;
struct Build;
}  // namespace gv

namespace gv::explore {

// SplitMix64: a fixed generator of 64-bit numbers, the same on every machine and library (the
// standard distributions are not), so a seed gives the same run everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // 0 to n - 1 (n > 0); the slight bias of a remainder is the same everywhere, which is all a run needs.
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  bool one_in(std::uint64_t n) { return below(n) == 0; }

 private:
  std::uint64_t state_;
};

// One thing the player does, from `frame` (the frame that delivers it, from 1) for `length` frames.
struct Item {
  enum class Kind { hold, tap, drag, ad, scale, pause };
  Kind kind = Kind::hold;
  std::uint64_t frame = 1;
  std::uint64_t length = 0;            // hold, drag, pause: frames until the release (at least 1)
  std::string text;                    // hold: the key; ad: the player's action
  float x = 0, y = 0, x2 = 0, y2 = 0;  // tap: the point; drag: from and to (tap-screen pixels)
  double scale = 1;                    // scale: the time scale set
  bool operator==(const Item&) const = default;
};
const char* kind_name(Item::Kind kind);

// What every run of an exploration starts from.
struct Setup {
  const Registry* registry = nullptr;
  std::shared_ptr<const Build> build;
  int scene = 0;
  std::vector<scenario::LaidFile> files;  // laid in the fresh data folder first (a saved game)
  std::string local_time = "2027-01-01 12:00:00";
  RuleLimits limits;
  std::vector<std::string> rules;  // the rules checked; empty for all
};

struct PlayResult {
  std::vector<Item> items;                   // what was done (generated runs)
  std::vector<scenario::TimedInput> inputs;  // the steps delivered, as a scenario writes them
  std::optional<Violation> broken;           // the first broken rule; the run stops there
  std::vector<Violation> warnings;
  std::uint64_t frames = 0;  // frames played
  std::string input_failed;  // a replayed input the game could not take (why)
};

// Plays up to `frames` frames in a fresh data folder of its own (removed afterwards). With
// `random`, inputs are made up as the run goes, from what is on the screen; without, `given` is
// replayed. Stops at the first broken rule.
PlayResult play(const Setup& setup, std::uint64_t frames, Random* random, const std::vector<Item>& given = {});

}  // namespace gv::explore
