// `check_rules`: the game's own rules checked after every frame from this step on, so that a
// scenario states what an exploration found broken and fails in the frame where it breaks.
#include <memory>

#include "explore/rules.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

std::string rule_names() {
  std::string out;
  for (const explore::RuleInfo& r : explore::rule_table()) out += (out.empty() ? "" : ", ") + std::string(r.name);
  return out;
}

Action check_rules(StepArgs& a) {
  std::vector<std::string> rules = a.optional_texts("rules").value_or(std::vector<std::string>{});
  for (const std::string& r : rules)
    if (!explore::find_rule(r))
      a.fail_at("rules", "no rule named " + quoted_text(r) + " (rules: " + rule_names() + ")");
  explore::RuleLimits limits;
  if (a.has("world_margin")) limits.world_margin = a.number("world_margin", 0, false);
  return [rules, limits](Run& run) {
    auto checker = std::make_shared<explore::RuleChecker>(run.game(), rules, limits);
    run.add_frame_check([checker] {
      if (const auto broken = checker->after_frame())
        throw ExpectationFailed("rule " + broken->rule + " at " + quoted_text(broken->object), "it holds",
                                broken->detail);
    });
  };
}

}  // namespace

void add_rule_steps(StepTable& t) { t.add({"check_rules", Timing::now, check_rules}); }

}  // namespace gv::scenario
