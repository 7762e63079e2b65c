#include <iostream>

#include "cli/commands.hpp"

namespace gv::cli {

Runner add_run_command(CLI::App& app) {
  app.add_subcommand("run", "not built yet");
  return [] {
    std::cerr << "glintvale run: not built yet\n";
    return 2;
  };
}

}  // namespace gv::cli
