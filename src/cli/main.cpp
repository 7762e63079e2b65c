#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/commands.hpp"

namespace {

// What was printed must have reached its file: output to a full disk, a closed pipe or a device
// that takes nothing is a failure of the command, not a success with less output.
int checked_output(int code) {
  if (!std::cout.flush() || std::ferror(stdout)) {
    // The failed write's cause is long gone from errno: one more byte asks the file again.
    std::cout.clear();
    std::clearerr(stdout);
    errno = 0;
    std::fputc('\n', stdout);
    std::fflush(stdout);
    const int error = errno;
    std::cerr << "glintvale: cannot write the standard output: " << (error ? std::strerror(error) : "write error")
              << "\n";
    code = 2;
  }
  if (!std::cerr.flush()) code = 2;  // nowhere left to say so
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"glintvale: play scenes headless and inspect save folders"};
  app.require_subcommand(1);
  std::vector<std::pair<CLI::App*, gv::cli::Runner>> commands;
  for (auto add : {gv::cli::add_components_command, gv::cli::add_saves_command, gv::cli::add_run_command,
                   gv::cli::add_snapshot_command, gv::cli::add_objects_command, gv::cli::add_explore_command,
                   gv::cli::add_play_command}) {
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
  int code = 0;
  try {
    for (auto& [cmd, run] : commands)
      if (*cmd) {
        code = run();
        break;
      }
  } catch (const std::exception& e) {
    std::cerr << "glintvale: " << e.what() << "\n";
    code = 2;
  }
  return checked_output(code);
}
