/*
 * Declares the explore subcommand and hands its options to explore::explore, whose result becomes
 * the exit code. Parsing fills the shared option objects; the returned runner then copies over the
 * optional settings that were given and starts the runs with the game's registry.
 */
#include <iostream>

#include "cli/commands.hpp"
#include "explore/explore.hpp"
#include "explore/rules.hpp"
#include "game/registry.hpp"

namespace gv::cli {

Runner add_explore_command(CLI::App& app) {
  // Built from the rule table, so a rule added there appears in the help text without a change
  // here. no_crash and no_hang are written out by hand below.
  std::string rules;
  for (const explore::RuleInfo& r : explore::rule_table())
    rules += std::string("\n  ") + r.name + (r.warning ? " (a warning)" : "") + ": " + r.what;
  auto* cmd = app.add_subcommand(
      "explore",
      "play a build at random from seeds, check the game's rules every frame, and shrink each broken rule to a "
      "scenario that `glintvale run` replays to the same failure. Rules:" +
          rules + "\n  no_crash, no_hang: each run ends by itself within its time and memory limit");
  auto o = std::make_shared<explore::ExploreOptions>();
  auto scene = std::make_shared<std::string>();
  cmd->add_option("build", o->build, "the build file (default: game/build.json)");
  // The option pointer is kept so that the runner can tell a given --scene from an absent one.
  auto* scene_opt = cmd->add_option("--scene", *scene, "the scene each run starts in (default: the build's first)");
  cmd->add_option("--seeds", o->seeds, "runs, each from its own seed (default 8)");
  cmd->add_option("--seed-base", o->seed_base, "the first run's seed; the others follow it (default 1)");
  cmd->add_option("--frames", o->frames, "frames a run plays (default 20000)");
  // The check refuses 0 and negative counts while parsing, before a run can start.
  cmd->add_option("--jobs", o->jobs, "runs at once, each in a process of its own (default 1)")
      ->check(CLI::PositiveNumber);
  cmd->add_option("--out", o->out, "the folder the shrunk scenarios go to (default explore-out)");
  auto junit = std::make_shared<std::string>();
  auto* junit_opt = cmd->add_option("--junit", *junit, "write a JUnit XML report: one case per seed");
  auto data = std::make_shared<std::string>();
  auto* data_opt = cmd->add_option("--data", *data, "a saved folder every run's data folder starts as a copy of");
  cmd->add_option("--time-limit", o->time_limit,
                  "seconds a run may take, shrinking included (default: from the frames)");
  cmd->add_option("--memory", o->memory_mb, "megabytes of address space a run may take (default 4096)");
  cmd->add_option("--rule", o->rules, "check only this rule (repeatable; default: every rule)");
  cmd->add_option("--world-margin", o->world_margin,
                  "the world bound: units beyond the extent of the scene's objects at its entry (default 500)");
  // Copying the shared pointers keeps the parsed values alive. The option pointers are owned by
  // the command line, so app must outlive the runner.
  return [=] {
    // These three are assigned only when given; otherwise the fields of ExploreOptions stay as
    // they were constructed.
    if (*scene_opt) o->scene = *scene;
    if (*junit_opt) o->junit = *junit;
    if (*data_opt) o->data = *data;
    return explore::explore(game_registry(), *o, std::cout, std::cerr);
  };
}

}  // namespace gv::cli
