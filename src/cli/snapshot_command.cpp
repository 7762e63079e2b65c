/*
 * Registers the snapshot command and returns the function that draws one picture. The option
 * values sit in shared pointers that the parser fills and the runner copies. The runner takes one
 * of two paths, a diagram of the objects or the screen at a given size, and either way passes the
 * result to write_picture with the output path.
 */
#include <cstdio>
#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "report/snapshot.hpp"

namespace gv::cli {

Runner add_snapshot_command(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "snapshot",
      "what the player sees of a scene (after its first frame, or frame N) or of a scenario's run (at "
      "frame N, or where it ends), as PNG or SVG");
  auto input = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>();
  auto build = std::make_shared<std::string>();
  auto frame = std::make_shared<std::uint64_t>(0);
  auto inactive = std::make_shared<bool>(false);
  auto diagram = std::make_shared<bool>(false);
  auto size = std::make_shared<std::string>("1280x720");
  auto overlay = std::make_shared<std::string>();
  cmd->add_option("file", *input, "a scene file or a scenario file (JSON)")->required();
  cmd->add_option("-o,--output", *output, "the picture: FILE.png or FILE.svg")->required();
  auto* frame_opt = cmd->add_option("--frame", *frame, "the frame to show")->check(CLI::Range(0, 1'000'000));
  auto* build_opt =
      cmd->add_option("--build", *build, "a scene's build file (default: build.json beside the scene or above it)");
  cmd->add_option("--size", *size, "the screen's size in pixels, WxH (default 1280x720)");
  cmd->add_option("--overlay", *overlay, "drawn over the screen: colliders (their outlines)")
      ->check(CLI::IsMember({"colliders"}));
  cmd->add_flag("--diagram", *diagram,
                "instead of the screen, a diagram of every active object: colliders, buttons, labels");
  cmd->add_flag("--inactive", *inactive, "the diagram with inactive objects too, faded");
  return [=] {
    try {
      // Tests whether the option was given, not its value: --frame 0 passes 0, while no --frame
      // passes nullopt.
      const auto at = *frame_opt ? std::optional(*frame) : std::nullopt;
      const auto in = *build_opt ? std::optional(*build) : std::nullopt;
      // --inactive alone also selects the diagram. On this path --size and --overlay are not read,
      // so a malformed size raises no error.
      if (*diagram || *inactive) {
        report::PictureOptions options;
        options.show_inactive = *inactive;
        report::write_picture(report::snapshot(game_registry(), *input, at, in, options), *output);
        return 0;
      }
      report::ScreenOptions options;
      int w = 0, h = 0;
      char end = 0;
      // The extra %c catches trailing text: "1280x720" converts 2 items and passes, while
      // "1280x720p" converts 3 and "1280" converts 1, so both are refused.
      if (std::sscanf(size->c_str(), "%dx%d%c", &w, &h, &end) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192)
        throw std::runtime_error("--size is WxH in pixels, each from 16 to 8192, found \"" + *size + "\"");
      options.width = w;
      options.height = h;
      options.colliders = *overlay == "colliders";
      report::write_picture(report::screen_snapshot(game_registry(), *input, at, in, options), *output);
      return 0;
    } catch (const std::exception& e) {
      // Exceptions from the size check, the drawing or the writing become a message on stderr and
      // exit code 2.
      std::cerr << "glintvale snapshot: " << e.what() << "\n";
      return 2;
    }
  };
}

}  // namespace gv::cli
