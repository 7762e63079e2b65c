#include <iostream>
#include <vector>

#include "cli/commands.hpp"

int main(int argc, char** argv) {
  CLI::App app{"glintvale: play scenes headless and inspect save folders"};
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, gv::cli::Runner>> commands;
  for (auto add : {gv::cli::add_components_command, gv::cli::add_saves_command, gv::cli::add_run_command, gv::cli::add_snapshot_command,
                   gv::cli::add_objects_command}) {
    const std::size_t before = app.get_subcommands({}).size();
    gv::cli::Runner run = add(app);
    commands.emplace_back(app.get_subcommands({})[before], std::move(run));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // a malformed command line is a usage error
  }
  try {
    for (auto& [cmd, run] : commands)
      if (*cmd) return run();
  } catch (const std::exception& e) {
    std::cerr << "glintvale: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
