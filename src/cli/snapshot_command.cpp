/*
 * Registers the snapshot subcommand and returns the action that carries it out. Registration binds
 * each option to a heap-held value; parsing fills these values later, and the returned runner then
 * reads them, takes the picture and writes it to the output path.
 */
#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "report/snapshot.hpp"

namespace gv::cli {

Runner add_snapshot_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("snapshot",
                                 "a picture of a scene (after its first frame, or frame N) or of a scenario's run (at frame N, "
                                 "or where it ends), as PNG or SVG");
  // Shared pointers, because the parser writes through these after this function has returned; the
  // runner's copies keep the values alive.
  auto input = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  auto build = std::make_shared<std::string>();
  auto frame = std::make_shared<std::uint64_t>(0);
  auto inactive = std::make_shared<bool>(false);
  cmd->add_option("file", *input, "a scene file or a scenario file (JSON)")->required();
  cmd->add_option("-o,--output", *output, "the picture: FILE.png or FILE.svg")->required();
  // Both ends of the range are accepted.
  auto* frame_opt = cmd->add_option("--frame", *frame, "the frame to show")->check(CLI::Range(0, 1'000'000));
  auto* build_opt = cmd->add_option("--build", *build, "a scene's build file (default: build.json beside the scene or above it)");
  cmd->add_flag("--inactive", *inactive, "draw inactive objects too, faded");
  // Copies the shared pointers and the raw option pointers; the app owns the options, so it must
  // outlive the runner.
  return [=] {
    try {
      report::PictureOptions options;
      options.show_inactive = *inactive;
      // An option tests true once it was given, so an explicit "--frame 0" passes 0 while no
      // --frame passes nullopt.
      const auto picture = report::snapshot(game_registry(), *input, *frame_opt ? std::optional(*frame) : std::nullopt,
                                            *build_opt ? std::optional(*build) : std::nullopt, options);
      report::write_picture(picture, *output);
      return 0;
    } catch (const std::exception& e) {
      // Failures of taking and of writing the picture both end here, as a message on stderr and
      // exit status 2.
      std::cerr << "glintvale snapshot: " << e.what() << "\n";
      return 2;
    }
  };
}

}  // namespace gv::cli
