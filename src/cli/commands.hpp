#pragma once
// Each subcommand adds itself to the command line and returns the routine that runs it.
#include <CLI/CLI.hpp>
#include <functional>

namespace gv::cli {

using Runner = std::function<int()>;  // the process exit code

Runner add_components_command(CLI::App& app);
Runner add_saves_command(CLI::App& app);
Runner add_run_command(CLI::App& app);
Runner add_snapshot_command(CLI::App& app);
Runner add_objects_command(CLI::App& app);
Runner add_explore_command(CLI::App& app);
Runner add_play_command(CLI::App& app);

}  // namespace gv::cli
