#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "scenario/scenario.hpp"

namespace gv::cli {

Runner add_run_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("run", "play a scenario headless: its build, first scene and steps (docs/scenarios.md)");
  auto o = std::make_shared<scenario::Options>();
  auto data = std::make_shared<std::string>();
  auto state = std::make_shared<std::string>();
  cmd->add_option("scenario", o->scenario, "the scenario file (JSON)")->required();
  auto* data_opt =
      cmd->add_option("--data", *data, "persistent data folder, made if missing (default: a fresh one, printed at the end)");
  auto* state_opt = cmd->add_option("--state", *state, "write the final state of the game to this JSON file");
  cmd->add_flag("--quiet", o->quiet, "print no log lines");
  cmd->add_flag("--frames", o->frames, "print each log line behind its frame number");
  cmd->add_flag("--keep-going", o->keep_going, "go on after a failed expectation and report each (the exit code is still 1)");
  cmd->add_flag("--summary", o->summary,
                "end with a short summary on stderr: scenes visited, coins, stars per level, record files written");
  return [o, data, state, data_opt, state_opt] {
    if (*data_opt) o->data = *data;
    if (*state_opt) o->state = *state;
    return scenario::run(game_registry(), *o, std::cout, std::cerr);
  };
}

}  // namespace gv::cli
