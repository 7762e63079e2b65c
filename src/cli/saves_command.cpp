#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "platform/engine/log.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::cli {

Runner add_saves_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("saves", "list, dump and write the record files of a save folder");
  cmd->require_subcommand(1);

  struct Options {
    std::string folder = ".";
    std::string file;
    std::string name;
    std::vector<std::string> texts;
  };
  auto o = std::make_shared<Options>();

  auto* list = cmd->add_subcommand("list", "one JSON line per record file present, in table order");
  list->add_option("--data", o->folder, "the save folder (default: the current folder)");
  auto* dump = cmd->add_subcommand("dump", "the JSON line of one record file");
  dump->add_option("FILE", o->file, "path of the record file")->required();
  auto* put = cmd->add_subcommand("put", "write a record file through the record store");
  put->add_option("--data", o->folder, "the save folder (default: the current folder)");
  put->add_option("NAME", o->name, "record file name, such as /Level1.fun or /LevelName.fun")->required();
  put->add_option("TEXT", o->texts, "the member texts, in member order (one, or two for /LevelName.fun)")->required();

  return [o, list, dump, put] {
    saves::Outcome r;
    if (*list)
      r = saves::list(o->folder);
    else if (*dump)
      r = saves::dump(o->file);
    else if (*put)
      r = saves::put(o->folder, o->name, o->texts);
    for (const auto& line : r.out) std::cout << line << "\n";
    for (const auto& line : r.err) std::cerr << "glintvale saves: " << escape_controls(line) << "\n";
    return r.exit_code;
  };
}

}  // namespace gv::cli
