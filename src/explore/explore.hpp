#pragma once
// `glintvale explore`: many runs of random play, each from its own seed, with the game's rules
// checked every frame (rules.hpp); each broken rule shrunk (shrink.hpp) and written as a scenario
// that `glintvale run` replays to the same failure. Each run plays in a process of its own, under
// a time and memory limit, so a crash or a hang is a finding of its seed, not the end of the
// exploration. docs/explore.md describes it.
//
//   ExploreOptions o;
//   o.build = "game/build.json";
//   o.seeds = 16;
//   int code = explore(game_registry(), o, std::cout, std::cerr);
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace gv {
class Registry;
}

namespace gv::explore {

struct ExploreOptions {
  std::string build = "game/build.json";
  std::optional<std::string> scene;  // the first scene, by name; the build's first by default
  std::uint64_t seeds = 8;           // runs
  std::uint64_t seed_base = 1;       // the first run's seed; run k has seed_base + k
  std::uint64_t frames = 20'000;     // frames a run
  unsigned jobs = 1;                 // runs at once
  std::string out = "explore-out";   // where the shrunk scenarios go
  std::optional<std::string> junit;  // a JUnit XML report: one case per seed
  std::optional<std::string> data;   // a saved folder every run's data folder starts as a copy of
  double time_limit = 0;             // seconds a run may take, shrinking included; 0: from the frames
  std::uint64_t memory_mb = 4096;    // address space a run may take
  std::vector<std::string> rules;    // the rules checked (rules.hpp); empty for all
  double world_margin = 500;         // the world bound: units beyond the scene's extent
};

inline constexpr int exit_clean = 0, exit_broken = 1, exit_usage = 2;

// Exit code 0 when no rule broke, 1 when one did, 2 for bad options or a build that does not load.
// Never throws.
int explore(const Registry& registry, const ExploreOptions& options, std::ostream& out, std::ostream& err);

}  // namespace gv::explore
