#include <iostream>

#include "cli/commands.hpp"

namespace gv::cli {

Runner add_saves_command(CLI::App& app) {
  app.add_subcommand("saves", "not built yet");
  return [] {
    std::cerr << "glintvale saves: not built yet\n";
    return 2;
  };
}

}  // namespace gv::cli
