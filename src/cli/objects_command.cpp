/*
 * Loads one scene from a scene or build file and prints its objects as a tree or as JSON lines,
 * without playing it.
 */
#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "platform/engine/log.hpp"
#include "scenario/objects_list.hpp"

namespace gv::cli {

Runner add_objects_command(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "objects",
      "list a scene's objects as its file lays them out: a tree with tags, components, label texts and "
      "button states, to write scenario steps against");
  auto file = std::make_shared<std::string>();
  // Stays empty when --scene is absent, and is passed on that way.
  auto scene = std::make_shared<std::string>();
  auto lines = std::make_shared<bool>(false);
  cmd->add_option("file", *file, "a scene file, or a build file")->required();
  cmd->add_option("--scene", *scene, "for a build: the scene by name (default: its first)");
  cmd->add_flag("--json", *lines, "one JSON object a line instead of the tree");
  return [=] {
    try {
      const SceneData s = scenario::scene_of(game_registry(), *file, *scene);
      // Flushed here so that a failed write shows in the stream's state before the check below.
      std::cout << (*lines ? scenario::objects_json_lines(s) : scenario::objects_text(s)) << std::flush;
    } catch (const std::exception& e) {
      // The message may quote text from the file, so control characters are escaped before they
      // reach the terminal.
      std::cerr << "glintvale objects: " << escape_controls(e.what()) << "\n";
      return 2;
    }
    if (!std::cout) {
      std::cerr << "glintvale objects: cannot write the list\n";
      return 2;
    }
    return 0;
  };
}

}  // namespace gv::cli
