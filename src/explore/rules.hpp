#pragma once
// The game's own rules, checked after every frame of a run: what no input of a player may ever
// break. `glintvale explore` checks them while it plays at random, and a scenario checks them with
// its `check_rules` step, so a shrunk exploration replays to the same broken rule. docs/explore.md
// describes each rule.
//
//   RuleChecker rules(game);
//   game.step();
//   if (auto broken = rules.after_frame()) ...   // broken->rule, broken->object
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/handle.hpp"

namespace gv {
class Game;
class GameObject;
struct TypeInfo;
struct FieldDesc;
}  // namespace gv

namespace gv::explore {

struct RuleInfo {
  const char* name;
  const char* what;  // one line, for `--help` and the reports
  bool warning;      // told, but not a failure
};
// Every rule, in the order they are checked.
const std::vector<RuleInfo>& rule_table();
const RuleInfo* find_rule(std::string_view name);

// A rule broken after a frame: which, where (the object, file or value at fault) and how.
struct Violation {
  std::string rule;
  std::string object;
  std::string detail;
  std::uint64_t frame = 0;
  bool operator==(const Violation&) const = default;
};

struct RuleLimits {
  // World units beyond the extent of the scene's objects at its entry, on every side.
  double world_margin = 500;
  double soft_lock_seconds = 300;  // game seconds with nothing changing in a level
};

class RuleChecker {
 public:
  // `only`: the names of the rules to check; empty for all.
  explicit RuleChecker(Game& game, std::vector<std::string> only = {}, RuleLimits limits = {});

  // The first broken rule after the frame just run, if any. Warnings are kept in warnings().
  std::optional<Violation> after_frame();
  const std::vector<Violation>& warnings() const { return warnings_; }

 private:
  bool on(int rule) const { return (mask_ >> rule) & 1u; }
  std::optional<Violation> check_error_entries();
  std::optional<Violation> check_numbers();
  void measure_extent();
  std::optional<Violation> check_record_files();
  std::optional<Violation> check_coins();
  void watch_soft_lock();
  void find_watched();

  Game& game_;
  unsigned mask_ = 0;
  RuleLimits limits_;
  std::uint64_t log_seen_ = 0;
  std::uint64_t files_version_ = ~std::uint64_t{0};
  std::unordered_map<const TypeInfo*, std::vector<const FieldDesc*>> number_fields_;  // by type, once
  std::vector<Handle> bodies_;
  std::vector<std::pair<Handle, const std::vector<const FieldDesc*>*>> numbered_;
  std::size_t watched_objects_ = ~std::size_t{0}, watched_scenes_ = 0;
  std::uint64_t watched_frame_ = 0;
  // Coins and diamonds counted since the level was entered, by object name: whether the coin has
  // shown itself again since (a coin that comes back may count again).
  struct Counted {
    Handle object;
    bool shown_again;
  };
  std::map<std::string, Counted> counted_;
  const std::function<nlohmann::json(Game&, const nlohmann::json&)>* coin_sum_;
  std::size_t scenes_seen_ = 0;
  std::size_t extent_scenes_ = ~std::size_t{0};
  float min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;  // the world bound of the current scene
  // The soft-lock watch: what changed last, sampled every second of game time.
  std::uint64_t still_hash_ = 0;
  double still_since_ = 0, next_sample_ = 0;
  bool soft_lock_told_ = false;
  std::vector<Violation> warnings_;
};

}  // namespace gv::explore
